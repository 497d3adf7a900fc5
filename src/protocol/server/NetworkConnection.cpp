/*
 * Turns received client frames into handler calls, and typed replies into finished server frames.
 * A raw frame is read in place, a keep-alive is answered first, and then the handlers run.
 * Outgoing events are built in a pooled builder, wrapped in an envelope and passed to the
 * subclass's byte-level Send. A published handler list is not modified; adding or removing
 * replaces it under the lock.
 */
#include "protocol/server/NetworkConnection.h"

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/generated/fbs.networking_generated.h"

#include <algorithm>

namespace Zenvar::Server
{

using namespace fbs::networking::socket;

namespace
{

flatbuffers::Offset<flatbuffers::String> CopyString(flatbuffers::FlatBufferBuilder& builder,
                                                    const flatbuffers::String* text)
{
    return text ? builder.CreateString(text) : 0;
}

} // namespace

NetworkConnection::NetworkConnection(std::string userId) : _userId(std::move(userId)) {}

void NetworkConnection::Receive(std::span<const uint8_t> payload)
{
    Receive(Protocol::ReadInPlace<ClientMessage>(payload));
}

void NetworkConnection::Receive(const ClientMessage& clientMessage)
{
    if (clientMessage.Type() == ClientServiceType::KeepAlive)
    {
        const auto keepAlive = Protocol::Envelope::ReadPayload<KeepAliveEvent>(clientMessage);
        SendKeepAlive(*keepAlive, Protocol::Envelope::Id(clientMessage));
    }
    std::shared_ptr<const HandlerList> handlers;
    {
        // Only the pointer is copied under the lock. Handlers run after its release, so one may
        // add or remove handlers without deadlocking; the running loop keeps its snapshot, and the
        // change shows from the next dispatch.
        std::lock_guard guard(_handlersLock);
        handlers = _handlers;
    }
    for (const auto& handler : *handlers)
        handler(clientMessage);
}

void NetworkConnection::Send(ServerServiceType type, std::span<const uint8_t> payload,
                             std::optional<std::string_view> id)
{
    Send(Protocol::Envelope::BuildServerMessage(type, payload, id));
}

void NetworkConnection::SendKeepAlive(const KeepAliveEvent& evt, std::optional<std::string_view> messageId)
{
    auto builder = FlatBufferBuilderPool::Get();
    // FlatBuffers does not allow a string to be created while a table is being built, so both
    // strings come first. Offset 0 leaves an absent string absent in the answer.
    const auto roomId = CopyString(*builder, evt.RoomId());
    const auto instanceId = CopyString(*builder, evt.InstanceId());
    builder->Finish(CreateKeepAliveEvent(*builder, roomId, evt.Spectating(), instanceId));
    const auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
    Send(ServerServiceType::KeepAlive, bytes, messageId);
}

void NetworkConnection::SendError(std::string_view message)
{
    auto builder = FlatBufferBuilderPool::Get();
    const auto text = builder->CreateString(message.data(), message.size());
    builder->Finish(fbs::networking::CreateErrorResponse(*builder, text));
    const auto bytes = FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(builder));
    Send(ServerServiceType::Error, bytes, std::nullopt);
}

void NetworkConnection::AddMessageReceived(MessageHandler handler)
{
    std::lock_guard guard(_handlersLock);
    auto updated = std::make_shared<HandlerList>(*_handlers);
    updated->push_back(std::move(handler));
    _handlers = std::move(updated);
}

void NetworkConnection::RemoveMessageReceived(const MessageHandler& handler)
{
    std::lock_guard guard(_handlersLock);
    auto found = std::find(_handlers->rbegin(), _handlers->rend(), handler);
    if (found == _handlers->rend())
        return;
    auto updated = std::make_shared<HandlerList>(*_handlers);
    // The distance to rend is the forward index plus one. With handlers A, B, A, removing A gives
    // distance 3, so index 2 goes and A, B remain.
    updated->erase(updated->begin() + (std::distance(found, _handlers->rend()) - 1));
    _handlers = std::move(updated);
}

} // namespace Zenvar::Server
