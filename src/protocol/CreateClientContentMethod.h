#pragma once

#include "platform/base/Exceptions.h"

#include <flatbuffers/flatbuffers.h>

#include <functional>
#include <string>

namespace Zenvar::FlatBufferBuilderExtensions
{

// Sets the slots that the system fills when the extensions are first used:
// ConnectRoomRequest and LeaveCurrentRoomEvent under the room service's client
// content (tags 1 and 2), GetRoomListRequest under the iso-room service's
// (tag 11). Runs once; Invoke calls it.
void EnsureClientContentMethods();

// One slot per table type T: a function that wraps an offset of a T table in
// its service's content table and returns the content table's offset. A slot
// that was never set fails with a not-implemented error.
template <class T> struct CreateClientContentMethod
{
    using Function =
        std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&, flatbuffers::Offset<T>)>;

    static flatbuffers::Offset<void> Invoke(flatbuffers::FlatBufferBuilder& builder,
                                            flatbuffers::Offset<T> offset)
    {
        EnsureClientContentMethods();
        const Function& function = Slot();
        if (!function)
            throw NotImplementedException(std::string("No client content is known for ") +
                                          T::GetFullyQualifiedName());
        return function(builder, offset);
    }

    static void Set(Function function) { Slot() = std::move(function); }

private:
    static Function& Slot()
    {
        static Function function;
        return function;
    }
};

} // namespace Zenvar::FlatBufferBuilderExtensions
