#pragma once

#include "AccountStore.h"
#include "DevRecords.h"
#include "SocketServer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Dev
{

struct DevServerOptions
{
    // The server listens on the loopback interface only.
    std::string Host = "127.0.0.1";
    // 0: any free port (read it back with Port()).
    uint16_t Port = 0;
    // Holds accounts.json and, under cdn/, the static content files.
    std::filesystem::path DataFolder;
    // How often every connection gets the server's keep-alive frame; zero: never
    // (the keep-alives that answer the client's own still go out).
    std::chrono::milliseconds KeepAliveInterval{5000};
    // Receives the server's log lines; none: standard error.
    std::function<void(const std::string&)> Log;
};

// The local server of the client's HTTP API and socket protocol on 127.0.0.1:
// one port serves the HTTP API (POST /api), the WebSocket session (GET /socket,
// upgraded) and the static content files (GET /cdn/<path>). All network work
// runs on one I/O thread of its own; the control operations below may be called
// from any thread and return once the I/O thread has carried them out.
class DevServer
{
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving. Throws when the port cannot be bound.
    void Start();
    // Closes every connection and ends the I/O thread; safe to call twice.
    void Stop();
    // Blocks until Stop, a stop signal or the time limit, whichever comes first.
    void RunFor(std::chrono::milliseconds limit);

    uint16_t Port() const;
    // The environment's addresses: the HTTP API, the socket (ending with the query
    // separator) and the content network.
    std::string HttpUrl() const;
    std::string WebSocketUrl() const;
    std::string CdnUrl() const;

    AccountStore& Accounts();

    // Socket control, on every open session.
    size_t ConnectionCount();
    void Send(fbs::networking::socket::ServerServiceType type, std::vector<uint8_t> payload,
              std::optional<std::string> id = std::nullopt);
    // Frames sent as they are, verified or not, in order.
    void SendRaw(std::vector<std::vector<uint8_t>> frames);
    void SendError(const ErrorReply& error, std::optional<std::string> id = std::nullopt);
    void SendKeepAlive();
    void SetKeepAliveInterval(std::chrono::milliseconds interval);
    // Ends every connection without a close handshake.
    void DropConnections();

    // What new sessions get first (see SocketServer), and the metadata sent now.
    void SetSendsSessionMetadata(bool sends);
    void SetGreetingError(std::optional<ErrorReply> error);
    void SendSessionMetadata();
    // The request target of the last socket upgrade (path and query).
    std::string LastSocketTarget();

    // Request handling (see SocketServer).
    void Handle(fbs::networking::socket::ClientServiceType service, uint8_t tag,
                SocketServer::Handler handler);
    void AnswerWithError(fbs::networking::socket::ClientServiceType service, uint8_t tag, ErrorReply error,
                         int count = 1);
    std::vector<ReceivedMessage> Received();
    void ClearReceived();

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace Zenvar::Dev
