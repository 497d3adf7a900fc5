#pragma once

#include <optional>
#include <span>

namespace Zenvar::Protocol
{

// One request member of a service's client union and the member of the same service's server
// union that answers it. The reply is matched by the envelope's id; this pairing tells a typed
// send which table to wait for.
template <typename TRequest, typename TReply> struct ServiceReply
{
    TRequest Request;
    TReply Reply;
};

template <typename TRequest, typename TReply>
std::optional<TReply> FindReply(std::span<const ServiceReply<TRequest, TReply>> replies, TRequest request)
{
    for (const auto& entry : replies)
    {
        if (entry.Request == request)
        {
            return entry.Reply;
        }
    }
    return std::nullopt;
}

} // namespace Zenvar::Protocol
