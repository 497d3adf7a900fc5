#pragma once

#include "protocol/Schema.h"
#include "protocol/services/ServiceReply.h"

#include <optional>
#include <span>

namespace Zenvar::Protocol
{

// Which server member of the room service answers each request the room service carries.
// `ConnectRoomRequest` is the exception: its answer comes on the iso-room service
// (`IsoRoomServiceReplies::ConnectRoomReply`). One-way members (leave, keep-alive, emote) have no entry.
class RoomServiceReplies
{
public:
    using Request = fbs::networking::socket::room::AnyClientContent;
    using Reply = fbs::networking::socket::room::AnyServerContent;

    static std::span<const ServiceReply<Request, Reply>> All();
    static std::optional<Reply> ReplyTo(Request request) { return FindReply(All(), request); }
};

} // namespace Zenvar::Protocol
