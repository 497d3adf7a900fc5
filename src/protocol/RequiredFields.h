#pragma once

#include "platform/base/Exceptions.h"

#include <flatbuffers/flatbuffers.h>

#include <initializer_list>
#include <string>

namespace Zenvar::Protocol
{

// Called by every generated table builder whose table has fields marked
// (builder_required), right after the table is ended. A missing field is a
// programming error: the message must not be built, in any build type.
inline void CheckRequiredFields(const flatbuffers::FlatBufferBuilder& builder, flatbuffers::uoffset_t table,
                                std::initializer_list<flatbuffers::voffset_t> fields)
{
    const auto* tablePointer = reinterpret_cast<const flatbuffers::Table*>(builder.GetCurrentBufferPointer() +
                                                                           builder.GetSize() - table);
    for (const auto field : fields)
    {
        if (tablePointer->GetOptionalFieldOffset(field) == 0)
            throw InvalidOperationException("FlatBuffers: field " + std::to_string(field) + " must be set");
    }
}

} // namespace Zenvar::Protocol
