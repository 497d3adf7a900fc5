#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Zenvar::Testing
{

// A small HTTP/1.1 server on 127.0.0.1 over plain sockets, one connection at a
// time, each closed after its reply. Replies can be cut short to stand for a
// download that broke off.
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string Method;
        std::string Target;
        // Names in lower case.
        std::map<std::string, std::string> Headers;
    };
    struct Reply
    {
        int Status = 200;
        std::string Body;
        std::vector<std::pair<std::string, std::string>> Headers;
        // Close the connection after this many bytes of the body, the declared
        // length still being the whole body's.
        std::optional<size_t> CutAfter;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return _port; }
    std::string Url(const std::string& pathAndQuery) const;

    // Answers every request; the default answers 404.
    void SetHandler(std::function<Reply(const Request&)> handler);
    std::vector<Request> Requests() const;

private:
    void Serve();
    void Handle(int connection);

    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    mutable std::mutex _lock;
    std::function<Reply(const Request&)> _handler;
    std::vector<Request> _requests;
    std::thread _thread;
};

} // namespace Zenvar::Testing
