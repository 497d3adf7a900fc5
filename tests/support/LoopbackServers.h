#pragma once

// Real servers on 127.0.0.1 for the network tests: a WebSocket server (ws, or wss with
// a certificate made at test time) and a small HTTP/HTTPS server. Each runs on its own
// I/O thread. They are built once, in the test servers library.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Testing
{

// A self-signed certificate (EC P-256) for the given names, written as PEM files into
// `directory`; clients trust it by naming CertFile as their CA file.
struct TestCertificate
{
    std::string CertFile;
    std::string KeyFile;
    std::string CertPem;
    std::string KeyPem;

    static TestCertificate Create(const std::filesystem::path& directory, const std::string& name,
                                  const std::string& subjectAltNames);
};

class WebSocketTestServer
{
public:
    // wss when a certificate is given, ws otherwise.
    explicit WebSocketTestServer(const TestCertificate* certificate = nullptr);
    ~WebSocketTestServer();

    uint16_t Port() const;
    std::string Url(const std::string& pathAndQuery = "/", const std::string& host = "127.0.0.1") const;

    // Echo: every whole message is sent back with its type (on by default).
    void SetEcho(bool echo);

    // The waits below block for the event, at most a few seconds of real time.
    bool WaitForConnections(size_t count);
    size_t ConnectionCount() const;
    // The request target (path and query) of the newest connection's upgrade.
    std::string LastTarget() const;
    // The TLS server name (SNI) the newest wss connection asked for; empty when none.
    std::string LastServerName() const;

    // Acting on the newest connection.
    void Send(std::vector<uint8_t> message, bool binary = true);
    void SendFragmented(std::vector<uint8_t> message, size_t fragmentSize, bool binary = true);
    void Close(uint16_t code, const std::string& reason = "");
    // Drops the TCP connection without a close frame.
    void Drop();

    // Whole messages received on the newest connection, once at least `count` arrived.
    std::vector<std::vector<uint8_t>> WaitForMessages(size_t count);
    // The close code the client sent on the newest connection (none: it closed without one).
    std::optional<int> WaitForClientClose();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

class HttpTestServer
{
public:
    struct Request
    {
        std::string Method;
        std::string Target;
        std::map<std::string, std::string> Headers; // names in lower case
        std::string Body;
    };
    struct Reply
    {
        int Status = 200;
        std::string Body;
        std::string ContentType = "application/octet-stream";
        // Never answer: the connection stays open until the server goes.
        bool Hang = false;
    };

    explicit HttpTestServer(const TestCertificate* certificate = nullptr);
    ~HttpTestServer();

    uint16_t Port() const;
    std::string Url(const std::string& pathAndQuery = "/", const std::string& host = "127.0.0.1") const;

    void SetHandler(std::function<Reply(const Request&)> handler);
    bool WaitForRequests(size_t count);
    std::vector<Request> Requests() const;

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace Zenvar::Testing
