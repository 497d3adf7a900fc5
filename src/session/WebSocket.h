#pragma once

#include "core/AsyncContext.h"
#include "platform/net/Url.h"
#include "session/WebSocketCloseCode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// The transport the session sees: whole binary messages in and out through two
// thread-safe queues, a connection test and a close with a code.
class WebSocket
{
public:
    // Throws ArgumentException "Unsupported protocol: <scheme>" unless the scheme is ws or wss.
    explicit WebSocket(const std::string& url);
    virtual ~WebSocket() = default;
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // The code of the first close recorded since the last connect; NotSet while open.
    WebSocketCloseCode CloseCode() const noexcept { return _closeCode->load(); }
    void SetCloseCode(WebSocketCloseCode code) noexcept { _closeCode->store(code); }

    const Net::Url& Uri() const noexcept { return _uri; }
    // The address for log lines: credentials in its query are redacted.
    std::string ToString() const;

    virtual bool IsConnected() const = 0;
    virtual Task<> ConnectAsync(AsyncContext context) = 0;
    virtual void Write(std::vector<uint8_t> buffer) = 0;
    // The oldest received message, if there is one.
    virtual std::optional<std::vector<uint8_t>> TryRead() = 0;
    virtual void Close(WebSocketCloseCode code) = 0;

protected:
    const std::string& UrlText() const noexcept { return _url; }

    // Shared with the transport's loops, which may outlive a call into this object.
    std::shared_ptr<std::atomic<WebSocketCloseCode>> _closeCode =
        std::make_shared<std::atomic<WebSocketCloseCode>>(WebSocketCloseCode::NotSet);

private:
    std::string _url;
    Net::Url _uri;
};

} // namespace Zenvar
