#pragma once

#include "platform/base/Exceptions.h"
#include "platform/net/TlsOptions.h"
#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Net
{

enum class WebSocketState
{
    None,
    Connecting,
    Open,
    CloseSent,
    CloseReceived,
    Closed,
    Aborted,
};

enum class WebSocketMessageType
{
    Text,
    Binary,
    Close,
};

struct WebSocketReceiveResult
{
    size_t Count = 0;
    WebSocketMessageType MessageType = WebSocketMessageType::Binary;
    bool EndOfMessage = true;
    // For a close message: the peer's status (1005 when its close frame had none).
    std::optional<int> CloseStatus;
    std::string CloseStatusDescription;
};

enum class WebSocketError
{
    Faulted,
    // The connection ended without a close handshake.
    ConnectionClosedPrematurely,
    // The operation does not fit the client's state (not open, already closed).
    InvalidState,
    // Name resolution, TCP, TLS or the upgrade handshake failed.
    ConnectFailure,
};

class WebSocketClientException : public Exception
{
public:
    WebSocketClientException(WebSocketError error, std::string message)
        : Exception(std::move(message)), _error(error)
    {
    }
    WebSocketError Error() const noexcept { return _error; }

private:
    WebSocketError _error;
};

// A WebSocket client on Boost.Beast over Asio, ws and wss. All socket work runs on the
// client's own I/O thread; every operation returns at once with a task. For wss the
// peer's chain and host name are always verified and the host name is sent as SNI.
//
// One receive and one send may be pending at a time, and a close beside them. A
// cancelled receive ends at once; what the socket delivers afterwards is kept for the
// next receive. A cancelled send ends at once too, but a message already being written
// is still written whole.
class WebSocketClient
{
public:
    explicit WebSocketClient(TlsOptions tls = {});
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    WebSocketState State() const noexcept;

    // Connects and upgrades; fails with WebSocketClientException(ConnectFailure).
    // Throws ArgumentException for a URL that is not ws or wss.
    Task<> ConnectAsync(std::string url, CancellationToken token = {});

    Task<> SendAsync(std::vector<uint8_t> data, WebSocketMessageType type, bool endOfMessage,
                     CancellationToken token = {});

    // Receives up to buffer.size() bytes of the current message into `buffer`, which must
    // stay valid until the task completes. A close message from the peer is answered
    // (the client's close frame goes back at once) and reported with its status.
    Task<WebSocketReceiveResult> ReceiveAsync(std::span<uint8_t> buffer, CancellationToken token = {});

    // Sends a close frame and completes when the peer's close frame has come back.
    Task<> CloseAsync(int closeStatus, std::string description, CancellationToken token = {});

    // Drops the connection without a handshake; pending operations fail.
    void Abort();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace Zenvar::Net
