#pragma once

#include "protocol/Schema.h"
#include "protocol/services/ServiceReply.h"

#include <optional>
#include <span>

namespace Zenvar::Protocol
{

// Which server member of the 3D-room service answers each request the client sends on it. Leaving
// (`LeaveRoomRequest`) is one-way: the client does not wait for `LeaveRoomResponse`.
class Room3DServiceReplies
{
public:
    using Request = fbs::networking::socket::room3D::AnyClientContent;
    using Reply = fbs::networking::socket::room3D::AnyServerContent;

    static std::span<const ServiceReply<Request, Reply>> All();
    static std::optional<Reply> ReplyTo(Request request) { return FindReply(All(), request); }
};

} // namespace Zenvar::Protocol
