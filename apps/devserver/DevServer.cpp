/*
 * Serves HTTP requests and WebSocket sessions on one loopback port, with a single I/O thread
 * running all the network handlers. Accept hands a new connection to OnHttp, which answers API and
 * file requests or turns an upgrade to /socket into a WsSession. The session checks the account
 * and token from the query, registers a DevClient with the socket server, then reads frames and
 * sends queued ones. Public methods that touch sessions or clients go through OnIo, which moves
 * the work to the I/O thread and waits, so that state needs no lock. Start must run before clients
 * can connect, and the destructor calls Stop.
 */
#include "DevServer.h"

#include "HttpApi.h"
#include "StaticFiles.h"
#include "core/Hex.h"
#include "protocol/InvalidMessageException.h"
#include "protocol/server/NetworkConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace Zenvar::Dev
{

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
namespace socket = fbs::networking::socket;

namespace
{

// Limits both an HTTP request body and a WebSocket message to 4,194,304 bytes; a longer one fails
// the read and ends the connection.
constexpr size_t MaxBody = 4 * 1024 * 1024;

std::string PercentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie within the text, so a cut-off escape such as "100%" is copied as it
        // stands. "%2B" gives 2 * 16 + 11 = 43, a plus sign, and i skips the two digits.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int hi = Hex::DigitValue(text[i + 1]);
            const int lo = Hex::DigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0)
            {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

// The value of one query parameter of a request target, decoded; empty when absent.
std::string QueryValue(std::string_view target, std::string_view name)
{
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return {};
    auto query = target.substr(question + 1);
    while (!query.empty())
    {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        const auto eq = pair.find('=');
        // Decoding comes after the split, so an encoded "&" or "=" stays part of the value. For
        // "userId=ab&udid=c%2Bd" and the name udid, the first pair is passed over and the second
        // gives "c+d". The first match wins, and a name without "=" gives an empty value.
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return {};
}

std::string_view PathOf(std::string_view target)
{
    // Without a question mark find returns npos, and substr then keeps the whole target.
    return target.substr(0, target.find('?'));
}

} // namespace

class WsSession;

// Handlers hold a plain pointer to it: it owns the io_context, which destroys
// every pending handler before the rest of it goes.
struct DevServer::Impl
{
    DevServerOptions options;
    asio::io_context ioc;
    // Keeps ioc.run() from returning while no operation is pending. It is set in Start and
    // released in Stop.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{ioc};
    // Being joinable doubles as the sign that the server is running; OnIo and Stop rely on it.
    std::thread thread;
    std::thread::id ioThread;
    // Declared before api and sockets, which are built with a reference to it, so it is destroyed
    // after them.
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<HttpApi> api;
    std::unique_ptr<SocketServer> sockets;
    std::unique_ptr<StaticFiles> files;
    // Holds a session from its upgrade request until Close, which covers the handshake and refused
    // clients too.
    std::set<std::shared_ptr<WsSession>> sessions; // I/O thread only
    std::chrono::milliseconds keepAliveInterval;
    std::string lastSocketTarget; // I/O thread only
    uint16_t port = 0;

    std::mutex stopMutex;
    std::condition_variable stopped;
    bool isStopped = false;

    void Log(const std::string& line)
    {
        if (options.Log)
            options.Log(line);
        else
            std::cerr << "devserver: " << line << std::endl;
    }

    // Runs `f` on the I/O thread and waits for it; inline when already there or
    // when the thread is not running.
    template <class F> auto OnIo(F f) -> decltype(f())
    {
        // Posting from the I/O thread and then waiting would block the one thread that could run
        // the task.
        if (!thread.joinable() || std::this_thread::get_id() == ioThread)
            return f();
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        // The task can be captured by reference because this function does not return until it has
        // run. The future also carries an exception from f back to the caller.
        asio::post(ioc, [&task] { task(); });
        return result.get();
    }

    void Accept();
    void OnHttp(std::shared_ptr<beast::tcp_stream> stream);
};

// One WebSocket session: a signed-in client of the socket server.
class WsSession : public std::enable_shared_from_this<WsSession>
{
public:
    WsSession(DevServer::Impl* server, tcp::socket socket)
        : _server(server), _ws(std::move(socket)), _keepAliveTimer(_server->ioc)
    {
        _ws.binary(true);
        _ws.read_message_max(MaxBody);
    }

    void Run(http::request<http::vector_body<uint8_t>> request)
    {
        // The target is a view into the request, which ends with this function, so the later
        // handler needs its own copy.
        const auto target = std::string(request.target());
        _ws.async_accept(request,
                         [self = shared_from_this(), target](error_code ec)
                         {
                             if (ec)
                                 return self->Close();
                             self->OnAccepted(target);
                         });
    }

    // Queues one frame; I/O thread only.
    void Write(std::vector<uint8_t> frame)
    {
        if (_closed)
            return;
        // Beast allows one write at a time on a stream. The first frame in the queue is the one
        // being written, so a write starts only when this frame is alone; otherwise WriteNext
        // picks it up later.
        _writes.push_back(std::move(frame));
        if (_writes.size() == 1)
            WriteNext();
    }

    // Ends the connection without a close handshake.
    void Drop()
    {
        error_code ignored;
        // The shutdown and close make pending reads and writes finish with an error. Their
        // handlers call Close again, which then does nothing.
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(_ws).socket().close(ignored);
        Close();
    }

    void RestartKeepAlive()
    {
        // The explicit cancel matters when the new interval is zero: ArmKeepAlive then returns at
        // once and would leave the old timer running.
        _keepAliveTimer.cancel();
        ArmKeepAlive();
    }

    void SendKeepAlive()
    {
        // A session is in the server's set before its handshake is done, when there is no
        // connection yet.
        if (_connection)
            _connection->Send(socket::ServerServiceType::KeepAlive, BuildKeepAlivePayload({}, {}),
                              std::nullopt);
    }

    std::shared_ptr<DevClient> Client() const { return _client; }

    void Close()
    {
        if (_closed)
            return;
        // Set first, so that Write ignores frames from here on and a repeated call returns early.
        // Several paths lead here: a failed read or write, a finished close and Drop.
        _closed = true;
        _keepAliveTimer.cancel();
        if (_client)
            _server->sockets->Disconnect(_client);
        // Gives up the set's reference. Pending handlers may still hold the session, so it can
        // outlive this call.
        _server->sessions.erase(shared_from_this());
    }

private:
    // Passes frames from the protocol layer to the session's write queue. The session owns this
    // object, so it points back weakly; a shared pointer would keep both alive for good. Frames
    // sent after the session is gone are dropped.
    class Connection final : public Server::NetworkConnection
    {
    public:
        Connection(std::string userId, std::weak_ptr<WsSession> session)
            : NetworkConnection(std::move(userId)), _session(std::move(session))
        {
        }
        using NetworkConnection::Send;
        void Send(std::vector<uint8_t> payload) override
        {
            if (auto session = _session.lock())
                session->Write(std::move(payload));
        }

    private:
        std::weak_ptr<WsSession> _session;
    };

    void OnAccepted(const std::string& target)
    {
        // Recorded before the check, so LastSocketTarget reports refused attempts as well.
        _server->lastSocketTarget = target;
        const auto userId = QueryValue(target, "userId");
        const auto token = QueryValue(target, "udid");
        const auto account = _server->accounts->FindById(userId);
        // Created before the check because the refusal below is sent through it.
        _connection = std::make_shared<Connection>(userId, weak_from_this());
        if (!account || !_server->accounts->CheckToken(userId, token))
        {
            _server->Log("socket refused: no valid session for user " + userId);
            ErrorReply error{"Invalid session"};
            error.Logout = true;
            _connection->Send(socket::ServerServiceType::Error, BuildErrorPayload(error), std::nullopt);
            // Set after the Send, which is early enough: the write handler runs later on this same
            // thread and sees the flag once the queue is empty. The error thus goes out before the
            // close.
            _closeAfterWrites = true;
            // A refused session keeps reading so that it notices when the client goes away. It has
            // no _client, so what it reads is discarded.
            Read();
            return;
        }
        _client = std::make_shared<DevClient>(_connection, *account);
        _server->sockets->Connect(_client);
        ArmKeepAlive();
        Read();
    }

    void Read()
    {
        _ws.async_read(_buffer,
                       [self = shared_from_this()](error_code ec, size_t)
                       {
                           if (ec)
                               return self->Close();
                           const auto data = self->_buffer.cdata();
                           const std::span<const uint8_t> frame(static_cast<const uint8_t*>(data.data()),
                                                                data.size());
                           // A frame that cannot be handled is logged and dropped, and the
                           // connection stays open.
                           if (self->_client)
                           {
                               try
                               {
                                   self->_connection->Receive(frame);
                               }
                               catch (const Protocol::InvalidMessageException& e)
                               {
                                   self->_server->Log(std::string("dropped a client frame: ") + e.what());
                               }
                               catch (const std::exception& e)
                               {
                                   self->_server->Log(std::string("client frame failed: ") + e.what());
                               }
                           }
                           // The frame is a view into the buffer, so it is consumed only after
                           // Receive. Without this the next message would be appended to the old
                           // one.
                           self->_buffer.consume(self->_buffer.size());
                           self->Read();
                       });
    }

    void WriteNext()
    {
        // The buffer refers to the frame in place, so it must stay at the front until the handler
        // runs. Appending to a deque does not move its elements.
        _ws.async_write(asio::buffer(_writes.front()),
                        [self = shared_from_this()](error_code ec, size_t)
                        {
                            if (ec)
                                return self->Close();
                            self->_writes.pop_front();
                            if (!self->_writes.empty())
                                self->WriteNext();
                            else if (self->_closeAfterWrites)
                                self->_ws.async_close(websocket::close_code::normal,
                                                      [self](error_code) { self->Close(); });
                        });
    }

    void ArmKeepAlive()
    {
        // An interval of zero or less switches keep-alives off.
        if (_server->keepAliveInterval.count() <= 0 || _closed)
            return;
        _keepAliveTimer.expires_after(_server->keepAliveInterval);
        _keepAliveTimer.async_wait(
            [weak = weak_from_this()](error_code ec)
            {
                auto self = weak.lock();
                if (ec || !self || self->_closed)
                    return;
                self->SendKeepAlive();
                self->ArmKeepAlive();
            });
    }

    DevServer::Impl* _server;
    websocket::stream<beast::tcp_stream> _ws;
    beast::flat_buffer _buffer;
    std::deque<std::vector<uint8_t>> _writes;
    asio::steady_timer _keepAliveTimer;
    std::shared_ptr<Connection> _connection;
    std::shared_ptr<DevClient> _client;
    bool _closed = false;
    bool _closeAfterWrites = false;
};

void DevServer::Impl::Accept()
{
    acceptor.async_accept(
        [self = this](error_code ec, tcp::socket socket)
        {
            // An error, such as the one from closing the acceptor, ends the chain of accepts.
            if (ec)
                return;
            self->OnHttp(std::make_shared<beast::tcp_stream>(std::move(socket)));
            self->Accept();
        });
}

void DevServer::Impl::OnHttp(std::shared_ptr<beast::tcp_stream> stream)
{
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto parser = std::make_shared<http::request_parser<http::vector_body<uint8_t>>>();
    parser->body_limit(MaxBody);
    // The stream, buffer and parser are captured by the handler because they must outlive the
    // asynchronous read.
    http::async_read(*stream, *buffer, *parser,
                     [self = this, stream, buffer, parser](error_code ec, size_t)
                     {
                         if (ec)
                             return;
                         auto request = parser->release();
                         // The upgrade is tested before the ordinary routes, because it also comes
                         // as a GET. One for another path falls through to them.
                         if (websocket::is_upgrade(request) && PathOf(request.target()) == "/socket")
                         {
                             auto session = std::make_shared<WsSession>(self, stream->release_socket());
                             self->sessions.insert(session);
                             session->Run(std::move(request));
                             return;
                         }

                         auto response = std::make_shared<http::response<http::vector_body<uint8_t>>>();
                         response->version(request.version());
                         response->keep_alive(request.keep_alive());
                         const auto path = PathOf(request.target());
                         if (request.method() == http::verb::post && path == "/api")
                         {
                             // The HTTP status is 200 whatever the API answers.
                             response->result(http::status::ok);
                             response->set(http::field::content_type, "application/flatbuffers");
                             response->body() = self->api->Handle(request.body());
                         }
                         else if (request.method() == http::verb::get && path.substr(0, 5) == "/cdn/")
                         {
                             // The query was cut off before decoding, so an encoded question mark
                             // stays part of the name: "/cdn/a%3Fb" asks for "a?b".
                             auto file = self->files->Read(PercentDecode(path.substr(5)));
                             response->result(file ? http::status::ok : http::status::not_found);
                             response->set(http::field::content_type, "application/octet-stream");
                             if (file)
                                 response->body() = std::move(*file);
                         }
                         else
                             response->result(http::status::not_found);
                         // Derives the content length from the body, so it has to follow the last
                         // change to it.
                         response->prepare_payload();
                         http::async_write(*stream, *response,
                                           [self, stream, response](error_code writeError, size_t)
                                           {
                                               if (writeError || !response->keep_alive())
                                               {
                                                   error_code ignored;
                                                   // Shuts down only the sending side, which tells the
                                                   // client that the response is complete.
                                                   stream->socket().shutdown(tcp::socket::shutdown_send,
                                                                             ignored);
                                                   return;
                                               }
                                               // On a kept-alive connection the same stream waits
                                               // for its next request.
                                               self->OnHttp(stream);
                                           });
                     });
}

DevServer::DevServer(DevServerOptions options) : _impl(std::make_unique<Impl>())
{
    _impl->options = std::move(options);
    _impl->keepAliveInterval = _impl->options.KeepAliveInterval;
    // Captures the Impl pointer, whose address stays the same even if the DevServer object were
    // moved.
    auto log = [impl = _impl.get()](const std::string& line) { impl->Log(line); };
    _impl->accounts = std::make_unique<AccountStore>(_impl->options.DataFolder / "accounts.json");
    _impl->api = std::make_unique<HttpApi>(*_impl->accounts, log);
    _impl->sockets = std::make_unique<SocketServer>(*_impl->accounts, log);
    _impl->files = std::make_unique<StaticFiles>(_impl->options.DataFolder / "cdn");
}

DevServer::~DevServer()
{
    Stop();
}

void DevServer::Start()
{
    const auto address = asio::ip::make_address(_impl->options.Host);
    if (!address.is_loopback())
        throw std::invalid_argument("the local server listens on a loopback address only");
    const tcp::endpoint endpoint(address, _impl->options.Port);
    _impl->acceptor.open(endpoint.protocol());
    _impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    _impl->acceptor.bind(endpoint);
    _impl->acceptor.listen();
    // With port 0 in the options the system picks a free one, so the real number is read back from
    // the socket.
    _impl->port = _impl->acceptor.local_endpoint().port();
    _impl->work.emplace(_impl->ioc.get_executor());
    // The first accept is queued before the thread starts, so run() finds it waiting.
    _impl->Accept();
    _impl->thread = std::thread([impl = _impl.get()] { impl->ioc.run(); });
    _impl->ioThread = _impl->thread.get_id();
    _impl->Log("listening on http://" + _impl->options.Host + ":" + std::to_string(_impl->port));
}

// Does nothing when the server is not running, so a second call is harmless. It joins the I/O
// thread and therefore must be called from another one.
void DevServer::Stop()
{
    if (!_impl->thread.joinable())
        return;
    _impl->OnIo(
        [impl = _impl.get()]
        {
            error_code ignored;
            impl->acceptor.close(ignored);
            // Drop ends in Close, which erases the session from the set; looping over a copy keeps
            // the iterators valid.
            auto sessions = impl->sessions;
            for (const auto& session : sessions)
                session->Drop();
        });
    _impl->work.reset();
    // Comes after OnIo, which needs the context running to get its task done.
    _impl->ioc.stop();
    _impl->thread.join();
    {
        // Changing the flag under the mutex keeps RunFor from missing the notification between its
        // test and its wait.
        std::lock_guard lock(_impl->stopMutex);
        _impl->isStopped = true;
    }
    _impl->stopped.notify_all();
    _impl->Log("stopped");
}

void DevServer::RunFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(_impl->stopMutex);
    // Blocks the caller until Stop or the time limit, whichever comes first. The predicate returns
    // at once if the server has already stopped, and ignores spurious wake-ups. The server keeps
    // running when the limit passes.
    _impl->stopped.wait_for(lock, limit, [this] { return _impl->isStopped; });
}

uint16_t DevServer::Port() const
{
    // Zero until Start has bound the socket, and the URLs below show the same number.
    return _impl->port;
}

std::string DevServer::HttpUrl() const
{
    return "http://" + _impl->options.Host + ":" + std::to_string(_impl->port) + "/api";
}

std::string DevServer::WebSocketUrl() const
{
    return "ws://" + _impl->options.Host + ":" + std::to_string(_impl->port) + "/socket?";
}

std::string DevServer::CdnUrl() const
{
    return "http://" + _impl->options.Host + ":" + std::to_string(_impl->port) + "/cdn/";
}

AccountStore& DevServer::Accounts()
{
    return *_impl->accounts;
}

size_t DevServer::ConnectionCount()
{
    // Counts registered clients, so a session in its handshake or refused for its token is not
    // included.
    return _impl->OnIo([impl = _impl.get()] { return impl->sockets->Clients().size(); });
}

void DevServer::Send(socket::ServerServiceType type, std::vector<uint8_t> payload,
                     std::optional<std::string> id)
{
    // Capturing by reference works because OnIo waits. The call returns once the clients have been
    // gone through, without waiting for the network.
    _impl->OnIo(
        [&, impl = _impl.get()]
        {
            for (const auto& client : impl->sockets->Clients())
                client->Connection().Send(type, payload,
                                          id ? std::optional<std::string_view>(*id) : std::nullopt);
        });
}

void DevServer::SendRaw(std::vector<std::vector<uint8_t>> frames)
{
    _impl->OnIo(
        [&, impl = _impl.get()]
        {
            for (const auto& client : impl->sockets->Clients())
            {
                for (const auto& frame : frames)
                    client->Connection().Send(frame);
            }
        });
}

void DevServer::SendError(const ErrorReply& error, std::optional<std::string> id)
{
    Send(socket::ServerServiceType::Error, BuildErrorPayload(error), std::move(id));
}

void DevServer::SendKeepAlive()
{
    _impl->OnIo(
        [impl = _impl.get()]
        {
            // The set can be walked directly here: sending only queues a frame, and Close runs
            // later from a handler.
            for (const auto& session : impl->sessions)
                session->SendKeepAlive();
        });
}

void DevServer::SetKeepAliveInterval(std::chrono::milliseconds interval)
{
    _impl->OnIo(
        [interval, impl = _impl.get()]
        {
            // Must precede the loop, since the sessions read the new interval when they arm their
            // timers again.
            impl->keepAliveInterval = interval;
            for (const auto& session : impl->sessions)
                session->RestartKeepAlive();
        });
}

void DevServer::DropConnections()
{
    _impl->OnIo(
        [impl = _impl.get()]
        {
            // A copy, as in Stop, because Drop removes sessions from the set. The acceptor stays
            // open, so clients can connect again.
            auto sessions = impl->sessions;
            for (const auto& session : sessions)
                session->Drop();
        });
}

void DevServer::SetSendsSessionMetadata(bool sends)
{
    _impl->sockets->SetSendsSessionMetadata(sends);
}

void DevServer::SetGreetingError(std::optional<ErrorReply> error)
{
    _impl->sockets->SetGreetingError(std::move(error));
}

void DevServer::SendSessionMetadata()
{
    _impl->OnIo(
        [impl = _impl.get()]
        {
            for (const auto& client : impl->sockets->Clients())
                impl->sockets->SendSessionMetadata(*client);
        });
}

std::string DevServer::LastSocketTarget()
{
    // Returns a copy of the path and query, token included, or an empty string before the first
    // handshake.
    return _impl->OnIo([impl = _impl.get()] { return impl->lastSocketTarget; });
}

void DevServer::Handle(socket::ClientServiceType service, uint8_t tag, SocketServer::Handler handler)
{
    // The handler is in place when this returns, so a frame handled afterwards already meets it.
    _impl->OnIo([&, impl = _impl.get()] { impl->sockets->Handle(service, tag, std::move(handler)); });
}

void DevServer::AnswerWithError(socket::ClientServiceType service, uint8_t tag, ErrorReply error, int count)
{
    _impl->sockets->AnswerWithError(service, tag, std::move(error), count);
}

std::vector<ReceivedMessage> DevServer::Received()
{
    return _impl->sockets->Received();
}

void DevServer::ClearReceived()
{
    _impl->sockets->ClearReceived();
}

} // namespace Zenvar::Dev
