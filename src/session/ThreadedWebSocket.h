#pragma once

#include "platform/net/TlsOptions.h"
#include "session/WebSocket.h"

#include <memory>

namespace Zenvar
{

// The WebSocket transport: a platform WebSocket client behind a write loop that sends
// queued messages one by one (at most one every 10 ms) and a read loop that reassembles
// incoming frames into whole messages and queues them, both on worker threads. Nothing
// here waits for the network on the caller's thread.
class ThreadedWebSocket final : public WebSocket
{
public:
    explicit ThreadedWebSocket(const std::string& url, Net::TlsOptions tls = {});
    ~ThreadedWebSocket() override;

    bool IsConnected() const override;
    // Completes when the connection is open and both loops run; a failure records
    // Abnormal and is thrown on.
    Task<> ConnectAsync(AsyncContext context) override;
    // Queues a message; an empty one is dropped. Any thread, never blocks.
    void Write(std::vector<uint8_t> buffer) override;
    // Throws WebSocketException when the queue is empty and the read loop has ended.
    std::optional<std::vector<uint8_t>> TryRead() override;
    // Records the code when none is, stops both loops and, when connected, starts the
    // close handshake with 1000 and an empty reason, without waiting for it.
    void Close(WebSocketCloseCode code) override;

    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace Zenvar
