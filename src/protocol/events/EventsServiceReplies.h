#pragma once

#include "protocol/Schema.h"
#include "protocol/services/ServiceReply.h"

#include <optional>
#include <span>

namespace Zenvar::Protocol
{

// Which server member of the events service answers each request member of its client union.
class EventsServiceReplies
{
public:
    using Request = fbs::networking::socket::events::AnyClientContent;
    using Reply = fbs::networking::socket::events::AnyServerContent;

    static std::span<const ServiceReply<Request, Reply>> All();
    static std::optional<Reply> ReplyTo(Request request) { return FindReply(All(), request); }
};

} // namespace Zenvar::Protocol
