#pragma once

#include "platform/base/Delegate.h"
#include "protocol/generated/fbs.networking.socket_generated.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Server
{

// One client of the in-process socket server: decodes the client's frames,
// answers its keep-alives and encodes server frames and error replies. How the
// bytes travel to and from the peer is the subclass's transport.
class NetworkConnection
{
public:
    using MessageHandler = Delegate<void(const fbs::networking::socket::ClientMessage&)>;

    explicit NetworkConnection(std::string userId);
    virtual ~NetworkConnection() = default;

    NetworkConnection(const NetworkConnection&) = delete;
    NetworkConnection& operator=(const NetworkConnection&) = delete;

    const std::string& UserId() const { return _userId; }

    virtual void Dispose() {}

    // Delivers one finished server frame to the peer.
    virtual void Send(std::vector<uint8_t> payload) = 0;

    // The transport hands in one received client frame. The frame is verified
    // before it is read; a damaged frame throws InvalidMessageException and
    // reaches no one.
    void Receive(std::span<const uint8_t> payload);

    // Answers a keep-alive at once with the same id and fields, then raises
    // MessageReceived for every message, keep-alives included. A keep-alive
    // whose payload is not a valid KeepAliveEvent throws InvalidMessageException.
    virtual void Receive(const fbs::networking::socket::ClientMessage& clientMessage);

    // A server frame of the given type with the payload; no id when none.
    void Send(fbs::networking::socket::ServerServiceType type, std::span<const uint8_t> payload,
              std::optional<std::string_view> id);
    void SendKeepAlive(const fbs::networking::socket::KeepAliveEvent& evt,
                       std::optional<std::string_view> messageId);
    // An Error frame without id whose ErrorResponse holds the message alone.
    void SendError(std::string_view message);

    // Safe from any thread; a handler added twice is called twice and removed
    // one at a time (the last one added first).
    void AddMessageReceived(MessageHandler handler);
    void RemoveMessageReceived(const MessageHandler& handler);

private:
    using HandlerList = std::vector<MessageHandler>;

    std::string _userId;
    std::mutex _handlersLock;
    std::shared_ptr<const HandlerList> _handlers = std::make_shared<HandlerList>();
};

} // namespace Zenvar::Server
