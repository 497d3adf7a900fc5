#pragma once

#include "protocol/Schema.h"
#include "protocol/services/ServiceReply.h"

#include <optional>
#include <span>

namespace Zenvar::Protocol
{

// Which server member of the iso-room service answers each request the client sends on it.
class IsoRoomServiceReplies
{
public:
    using Request = fbs::networking::socket::room::iso::AnyClientContent;
    using Reply = fbs::networking::socket::room::iso::AnyServerContent;

    // The room service's `ConnectRoomRequest` is answered here.
    static constexpr Reply ConnectRoomReply = Reply::ConnectRoomResponse;

    static std::span<const ServiceReply<Request, Reply>> All();
    static std::optional<Reply> ReplyTo(Request request) { return FindReply(All(), request); }
};

} // namespace Zenvar::Protocol
