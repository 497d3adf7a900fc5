/*
 * Serves HTTP to tests from one background thread, which polls a listening socket, reads a request
 * head, asks the current handler for a reply and closes the connection. The handler and the list
 * of recorded requests are shared with the test's thread under one mutex. Connections are handled
 * strictly in turn, so a slow handler delays the next client.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Zenvar::Testing
{

namespace
{
std::string Reason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    _handler = [](const Request&) { return Reply{404, "", {}, std::nullopt}; };
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0)
        throw std::runtime_error("loopback server: no socket");
    int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back after the bind.
    address.sin_port = 0;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_listener, 256) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    socklen_t length = sizeof(address);
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Started last, because Serve uses the listener and the handler at once.
    _thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Serve sees the flag after its current poll or connection. The listener is closed only after
    // the join, as the thread still polls it until then.
    _stop = true;
    _thread.join();
    ::close(_listener);
}

std::string LoopbackHttpServer::Url(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

void LoopbackHttpServer::SetHandler(std::function<Reply(const Request&)> handler)
{
    std::lock_guard lock(_lock);
    _handler = std::move(handler);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(_lock);
    return _requests;
}

void LoopbackHttpServer::Serve()
{
    while (!_stop)
    {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Handle(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::Handle(int connection)
{
    std::string head;
    char buffer[4096];
    // The head may arrive in pieces, so it is collected up to the blank line. A peer that is
    // silent for two seconds or closes early gets no reply and is not recorded.
    while (head.find("\r\n\r\n") == std::string::npos)
    {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, 2000) <= 0)
            return;
        ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }
    Request request;
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t space = line.find(' ');
    request.Method = line.substr(0, space);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6
    // characters from index 4: "/a?b=1".
    request.Target = line.substr(space + 1, line.rfind(' ') - space - 1);
    size_t position = lineEnd + 2;
    while (position < head.size())
    {
        size_t end = head.find("\r\n", position);
        if (end == position || end == std::string::npos)
            break;
        std::string header = head.substr(position, end - position);
        size_t colon = header.find(':');
        if (colon != std::string::npos)
        {
            std::string name = header.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t valueStart = header.find_first_not_of(' ', colon + 1);
            // A repeated header name keeps the last value.
            request.Headers[name] = valueStart == std::string::npos ? "" : header.substr(valueStart);
        }
        position = end + 2;
    }

    // The handler is copied and called outside the lock, so it may itself call SetHandler or
    // Requests without deadlock.
    std::function<Reply(const Request&)> handler;
    {
        std::lock_guard lock(_lock);
        _requests.push_back(request);
        handler = _handler;
    }
    Reply reply = handler(request);
    bool bodyless = reply.Status == 304 || reply.Status == 204;
    std::string response = "HTTP/1.1 " + std::to_string(reply.Status) + " " + Reason(reply.Status) + "\r\n";
    if (!bodyless)
        response += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n";
    response += "Connection: close\r\n";
    for (auto& [name, value] : reply.Headers)
        response += name + ": " + value + "\r\n";
    response += "\r\n";
    // With a 100-byte body and CutAfter 40, the header still says 100 but 40 bytes go out before
    // Serve closes the connection. A cut beyond the body's end sends all of it.
    if (!bodyless)
        response += reply.Body.substr(0, reply.CutAfter.value_or(reply.Body.size()));
    SendAll(connection, response.data(), response.size());
}

} // namespace Zenvar::Testing
