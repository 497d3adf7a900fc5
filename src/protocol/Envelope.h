#pragma once

#include "protocol/SchemaTypes.h"
#include "protocol/VerifiedBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

using ClientServiceType = fbs::networking::socket::ClientServiceType;
using ServerServiceType = fbs::networking::socket::ServerServiceType;

// A received socket frame, verified as a ServerMessage (or, on the in-process
// server, a ClientMessage).
using ServerFrame = VerifiedBuffer<fbs::networking::socket::ServerMessage>;
using ClientFrame = VerifiedBuffer<fbs::networking::socket::ClientMessage>;

// The socket envelope: one frame per message, its payload a separately
// finished buffer rooted at the service's content table.
namespace Envelope
{

// A client frame: the payload vector first, then the id, then the message.
// Built on a pooled builder that goes back to the pool.
std::vector<uint8_t> BuildClientMessage(ClientServiceType type, std::span<const uint8_t> payload,
                                        std::optional<std::string_view> id);

// A server frame: the id (absent when none), then the payload, then the message.
std::vector<uint8_t> BuildServerMessage(ServerServiceType type, std::span<const uint8_t> payload,
                                        std::optional<std::string_view> id);

// Verifies a received frame. Throws InvalidMessageException.
ServerFrame ReadServerMessage(std::vector<uint8_t> frame);
ClientFrame ReadClientMessage(std::vector<uint8_t> frame);

// The frame's payload copied into a buffer of its own and verified as a T root
// (ErrorResponse, KeepAliveEvent, a service's content table). Throws
// InvalidMessageException, also for a frame without payload.
template <class T, class Message> VerifiedBuffer<T> ReadPayload(const Message& message)
{
    return VerifiedBuffer<T>::ReadNested(message.Payload());
}

// The message's id as text; none when the frame carries no id.
template <class Message> std::optional<std::string_view> Id(const Message& message)
{
    if (!message.Id())
        return std::nullopt;
    return message.Id()->string_view();
}

} // namespace Envelope

} // namespace Zenvar::Protocol
