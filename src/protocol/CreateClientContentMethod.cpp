/*
 * Fills the slots that turn a bare request table into its service's content table. Invoke runs
 * this registration before it looks up a slot, so callers need no setup step. Each registered
 * function pairs a table type with its union tag.
 */
#include "protocol/CreateClientContentMethod.h"

#include "protocol/generated/fbs.networking.socket.room.iso_generated.h"
#include "protocol/generated/fbs.networking.socket.room3D_generated.h"

#include <mutex>

namespace Zenvar::FlatBufferBuilderExtensions
{

void EnsureClientContentMethods()
{
    // Concurrent first callers wait here until the slots are filled. A function Set earlier for
    // one of these three types is replaced by this run. The lambda must not call Invoke, which
    // would re-enter the same once_flag.
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            namespace room = fbs::networking::socket::room;
            namespace iso = fbs::networking::socket::room::iso;
            CreateClientContentMethod<room::ConnectRoomRequest>::Set(
                [](flatbuffers::FlatBufferBuilder& builder,
                   flatbuffers::Offset<room::ConnectRoomRequest> offset)
                {
                    // Union() drops the table's type, so the tag alone tells a reader how to read
                    // the content.
                    return room::CreateClientContent(builder, room::AnyClientContent::ConnectRoomRequest,
                                                     offset.Union())
                        .Union();
                });
            CreateClientContentMethod<room::LeaveCurrentRoomEvent>::Set(
                [](flatbuffers::FlatBufferBuilder& builder,
                   flatbuffers::Offset<room::LeaveCurrentRoomEvent> offset)
                {
                    return room::CreateClientContent(builder, room::AnyClientContent::LeaveCurrentRoomEvent,
                                                     offset.Union())
                        .Union();
                });
            CreateClientContentMethod<iso::GetRoomListRequest>::Set(
                [](flatbuffers::FlatBufferBuilder& builder,
                   flatbuffers::Offset<iso::GetRoomListRequest> offset)
                {
                    // The iso namespace has its own content table and union, so both must come
                    // from there.
                    return iso::CreateClientContent(builder, iso::AnyClientContent::GetRoomListRequest,
                                                    offset.Union())
                        .Union();
                });
        });
}

} // namespace Zenvar::FlatBufferBuilderExtensions
