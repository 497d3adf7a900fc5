#include "session/ServerMessageDispatcher.h"

#include "protocol/InvalidMessageException.h"
#include "protocol/VerifiedBuffer.h"
#include "session/generated/ServerDispatch.h"
#include "session/ICurrentRoom.h"
#include "session/ServerMessage.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar
{

namespace socket = fbs::networking::socket;

namespace
{

using Payload = std::shared_ptr<const std::vector<uint8_t>>;

// The payload copy verified as a T root; the table shares the copy's lifetime.
template <class T> std::shared_ptr<const T> ReadRoot(const Payload& payload)
{
    const std::span<const uint8_t> bytes(payload->data(), payload->size());
    const T& root = Protocol::ReadInPlace<T>(bytes);
    return std::shared_ptr<const T>(payload, &root);
}

template <class T> void Raise(const socket::ServerMessage& frame, std::shared_ptr<const T> content)
{
    // Nobody listens: the id is not even read.
    if (!Signal<ServerMessage<T>>::HasListeners())
        return;
    ServerMessage<T> message;
    if (const auto* id = frame.Id())
        message.Id = id->str();
    message.Content = std::move(content);
    Signal<ServerMessage<T>>::Dispatch(message);
}

bool SameText(const flatbuffers::String* text, const std::string& expected)
{
    return text && text->string_view() == expected;
}

// Whether a room service's event belongs to the room the client is in: the room
// services name it by RoomId, the 3D-room service by its instance.
template <class TContent> bool InCurrentRoom(const TContent& content)
{
    const auto* manager = ICurrentRoom::Find();
    if (!manager)
        return false;
    const auto room = manager->CurrentRoom();
    if (!room || room->IsDestroyed())
        return false;
    if constexpr (std::is_same_v<TContent, socket::room3D::ServerContent>)
        return SameText(content.InstanceId(), room->InstanceId());
    else
        return SameText(content.RoomId(), room->Id());
}

template <class TContent> struct ContentVisitor
{
    const socket::ServerMessage& frame;
    const Payload& payload;
    const TContent& content;

    template <class T, bool RoomEvent> void Visit() const
    {
        if (!Signal<ServerMessage<T>>::HasListeners())
            return;
        if constexpr (RoomEvent)
        {
            if (!InCurrentRoom(content))
                return;
        }
        const auto* table = static_cast<const T*>(content.Content());
        if (!table)
            throw Protocol::InvalidMessageException(
                std::string("Server message '") + socket::EnumNameServerServiceType(frame.Type()) + "." +
                EnumNameAnyServerContent(content.Content_type()) + "' has no content");
        Raise<T>(frame, std::shared_ptr<const T>(payload, table));
    }
};

template <class TContent> void DispatchService(const socket::ServerMessage& frame, const Payload& payload)
{
    const auto content = ReadRoot<TContent>(payload);
    const ContentVisitor<TContent> visitor{frame, payload, *content};
    if (SessionTables::VisitServerContent(content->Content_type(), visitor))
        return;
    std::string member = EnumNameAnyServerContent(content->Content_type());
    if (member.empty())
        member = std::to_string(static_cast<unsigned>(content->Content_type()));
    throw NotImplementedException(std::string("Server message '") +
                                  socket::EnumNameServerServiceType(frame.Type()) + "." + member +
                                  "` not handled");
}

// Dispatches a frame of the service whose content table the generated service switch names.
struct ServiceVisitor
{
    const socket::ServerMessage& frame;
    const Payload& payload;

    template <class TContent> void Service() const { DispatchService<TContent>(frame, payload); }
};

} // namespace

void ServerMessageDispatcher::Dispatch(const socket::ServerMessage& serverMessage)
{
    const auto* bytes = serverMessage.Payload();
    if (!bytes)
        throw Protocol::InvalidMessageException("Server message without payload");
    const Payload payload = std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end());

    switch (serverMessage.Type())
    {
    case socket::ServerServiceType::Error:
        Raise(serverMessage, ReadRoot<fbs::networking::ErrorResponse>(payload));
        return;
    case socket::ServerServiceType::KeepAlive:
        Raise(serverMessage, ReadRoot<socket::KeepAliveEvent>(payload));
        return;
    default:
        break;
    }
    // The services with content tables; legacy JSON, JSON, the draw and werewolves
    // rooms, and unknown services end without a signal.
    const ServiceVisitor visitor{serverMessage, payload};
    SessionTables::VisitServerService(serverMessage.Type(), visitor);
}

} // namespace Zenvar
