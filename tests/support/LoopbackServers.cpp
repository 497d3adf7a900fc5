#include "support/LoopbackServers.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Zenvar::Testing
{

namespace LoopbackDetail
{
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// Upper bound for the blocking wait methods, so a missing event ends as a failed test rather than
// a hang.
constexpr auto WaitLimit = std::chrono::seconds(10);

// Copies the text out by length, since a memory BIO's data is not null-terminated and is gone once
// the BIO is freed.
inline std::string BioText(BIO* bio)
{
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here.
inline void AddExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("bad certificate extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// One I/O thread running an io_context until the owner goes.
struct IoThread
{
    asio::io_context ioc;
    // Keeps run() from returning when no operation is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    std::thread thread;
    void Start()
    {
        thread = std::thread([this] { ioc.run(); });
    }
    // Does not drain the queue: stop() makes run() return as soon as it can, and handlers that
    // have not run are left unrun. The joinable check allows a call without Start, or a second
    // call.
    void Stop()
    {
        work.reset();
        ioc.stop();
        if (thread.joinable())
            thread.join();
    }
};

// The predicate runs with the mutex held, so it may read guarded state but must not lock the mutex
// itself. Returns the predicate's last value, which is false when the time limit passed without it
// holding.
template <class Predicate> bool WaitFor(std::mutex& m, std::condition_variable& cv, Predicate p)
{
    std::unique_lock lock(m);
    return cv.wait_for(lock, WaitLimit, p);
}

// A null certificate selects a plain server; callers test the returned pointer to choose the
// stream type.
inline std::unique_ptr<ssl::context> ServerContext(const TestCertificate* cert)
{
    if (!cert)
        return nullptr;
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_server);
    ctx->use_certificate_chain(asio::buffer(cert->CertPem));
    ctx->use_private_key(asio::buffer(cert->KeyPem), ssl::context::pem);
    return ctx;
}

} // namespace LoopbackDetail

TestCertificate TestCertificate::Create(const std::filesystem::path& directory, const std::string& name,
                                        const std::string& subjectAltNames)
{
    using namespace LoopbackDetail;
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    // The mask keeps the hash within 31 bits, so the serial number is never negative.
    ASN1_INTEGER_set(X509_get_serialNumber(cert),
                     static_cast<long>(std::hash<std::string>{}(name)&0x7fffffff));
    // Valid from an hour ago until a day from now, which leaves room for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, subject);
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, NID_subject_alt_name, subjectAltNames);
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    X509_sign(cert, key, EVP_sha256());

    TestCertificate result;
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    result.CertPem = BioText(certBio);
    BIO_free(certBio);
    BIO* keyBio = BIO_new(BIO_s_mem());
    // The null cipher writes the key unencrypted, so it can be loaded without a password.
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    result.KeyPem = BioText(keyBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);

    result.CertFile = (directory / (name + ".crt")).string();
    result.KeyFile = (directory / (name + ".key")).string();
    // Each temporary stream closes at the end of its statement, so the files are complete when the
    // paths are returned.
    std::ofstream(result.CertFile) << result.CertPem;
    std::ofstream(result.KeyFile) << result.KeyPem;
    return result;
}

// ---------------------------------------------------------------- WebSocket server

namespace LoopbackDetail
{

// One outgoing action in a connection's queue. The data, binary and fragment fields matter to
// Message, the code and reason to Close; Drop uses none of them.
struct WsJob
{
    enum Kind
    {
        Message,
        Close,
        Drop
    } kind = Message;
    std::vector<uint8_t> data;
    bool binary = true;
    // Payload bytes per frame; 0 sends the message as a single frame.
    size_t fragment = 0;
    uint16_t code = 1000;
    std::string reason;
};

// The part of a connection that does not depend on its stream type, so the server can keep plain
// and TLS connections in one list. Enqueue and Shutdown belong on the I/O thread. The message
// list, the close code and the ended flag change under the server's mutex.
struct WsConnectionBase
{
    virtual ~WsConnectionBase() = default;
    virtual void Enqueue(WsJob job) = 0;
    virtual void Shutdown() = 0;

    std::string target;
    // Set before the connection enters the server's list and not changed afterwards. Empty for a
    // plain connection or a client that sent no server name.
    std::string serverName;
    std::vector<std::vector<uint8_t>> received;
    // Stays empty when the connection ended without a close code from the client.
    std::optional<int> clientClose;
    bool ended = false;
};

} // namespace LoopbackDetail

struct WebSocketTestServer::Impl
{
    // Declared first so that it is built before the acceptor that uses its io_context, and
    // destroyed after the acceptor and the connections.
    LoopbackDetail::IoThread io;
    std::unique_ptr<LoopbackDetail::ssl::context> tls;
    LoopbackDetail::tcp::acceptor acceptor{io.ioc};
    uint16_t port = 0;

    // Guards the echo flag, the connection list and what the connections record.
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool echo = true;
    std::vector<std::shared_ptr<LoopbackDetail::WsConnectionBase>> connections;

    void Accept();
    // Returns the connection that finished its upgrade last, which need not be the last one
    // accepted. The shared pointer keeps it alive for the caller after the lock is released.
    std::shared_ptr<LoopbackDetail::WsConnectionBase> Newest()
    {
        std::lock_guard lock(mutex);
        if (connections.empty())
            throw std::runtime_error("no connection");
        return connections.back();
    }
    void Notify()
    {
        {
            std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }
};

namespace LoopbackDetail
{

// A connection has no single owner: each pending handler holds a shared pointer to it, and so does
// the server's list once the upgrade succeeds. If the handshake or upgrade fails, the last handler
// returns and the object goes. The queue fields need no lock because they are used on the I/O
// thread alone.
template <class Stream>
struct WsConnection : WsConnectionBase, std::enable_shared_from_this<WsConnection<Stream>>
{
    WebSocketTestServer::Impl& server;
    websocket::stream<Stream> ws;
    beast::flat_buffer readBuffer;
    beast::flat_buffer httpBuffer;
    http::request<http::string_body> upgrade;
    std::deque<WsJob> jobs;
    bool busy = false;
    // Bytes of the front message already handed to completed writes.
    size_t offset = 0;

    // The arguments build the stream inside the WebSocket: a TCP stream alone, or a TCP stream and
    // the TLS context.
    template <class... Args>
    explicit WsConnection(WebSocketTestServer::Impl& s, Args&&... args)
        : server(s), ws(std::forward<Args>(args)...)
    {
    }

    beast::tcp_stream& Tcp() { return beast::get_lowest_layer(ws); }

    void Start()
    {
        // Decided at compile time, since the handshake call exists only on the TLS stream.
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>)
        {
            ws.next_layer().async_handshake(ssl::stream_base::server,
                                            [self = this->shared_from_this()](error_code ec)
                                            {
                                                if (ec)
                                                    return;
                                                const char* sni =
                                                    SSL_get_servername(self->ws.next_layer().native_handle(),
                                                                       TLSEXT_NAMETYPE_host_name);
                                                // OpenSSL returns null when the client sent no name,
                                                // and a std::string must not be built from null.
                                                self->serverName = sni ? sni : "";
                                                self->ReadUpgrade();
                                            });
        }
        else
        {
            ReadUpgrade();
        }
    }

    void ReadUpgrade()
    {
        // Reads the upgrade as an ordinary HTTP request first, so that its target is at hand to
        // record; async_accept then answers from the parsed request. The request is a member
        // because it must outlive both operations.
        http::async_read(ws.next_layer(), httpBuffer, upgrade,
                         [self = this->shared_from_this()](error_code ec, size_t)
                         {
                             if (ec)
                                 return;
                             self->ws.async_accept(self->upgrade,
                                                   [self](error_code ec2)
                                                   {
                                                       if (ec2)
                                                           return;
                                                       {
                                                           // Joins the list only once the upgrade has
                                                           // succeeded, so the connection counts leave out
                                                           // clients that failed earlier. The target is set
                                                           // under the same lock, before a waiting thread can
                                                           // find the connection.
                                                           std::lock_guard lock(self->server.mutex);
                                                           self->target = std::string(self->upgrade.target());
                                                           self->server.connections.push_back(self);
                                                       }
                                                       self->server.changed.notify_all();
                                                       self->Read();
                                                   });
                         });
    }

    // Receives one whole message per call and calls itself again at the end, so just one read is
    // pending at a time. The chain stops at the first error, which marks the connection as ended.
    void Read()
    {
        ws.async_read(readBuffer,
                      [self = this->shared_from_this()](error_code ec, size_t)
                      {
                          if (ec)
                          {
                              {
                                  std::lock_guard lock(self->server.mutex);
                                  // Only a proper WebSocket close that carried a code is recorded.
                                  // A broken connection or a close without a code sets the ended
                                  // flag alone.
                                  if (ec == websocket::error::closed &&
                                      self->ws.reason().code != websocket::close_code::none)
                                      self->clientClose = static_cast<int>(self->ws.reason().code);
                                  self->ended = true;
                              }
                              self->server.changed.notify_all();
                              return;
                          }
                          auto data = self->readBuffer.data();
                          std::vector<uint8_t> message(static_cast<const uint8_t*>(data.data()),
                                                       static_cast<const uint8_t*>(data.data()) +
                                                           data.size());
                          bool binary = self->ws.got_binary();
                          // The message was copied out above; without emptying the buffer, the
                          // next read would append to it.
                          self->readBuffer.consume(self->readBuffer.size());
                          bool echo;
                          {
                              std::lock_guard lock(self->server.mutex);
                              self->received.push_back(message);
                              // Taken under the lock because SetEcho may change it from another
                              // thread.
                              echo = self->server.echo;
                          }
                          self->server.changed.notify_all();
                          if (echo)
                          {
                              WsJob job;
                              job.data = std::move(message);
                              // Echoes text as text and binary as binary.
                              job.binary = binary;
                              self->Enqueue(std::move(job));
                          }
                          self->Read();
                      });
    }

    void Enqueue(WsJob job) override
    {
        // Appending to a deque leaves references to its elements valid, so a job whose write is
        // still under way is not disturbed.
        jobs.push_back(std::move(job));
        Pump();
    }

    // Starts the front job unless one is already running, as Beast allows only one write at a time
    // on a stream. Each completion handler clears the busy flag and pumps again, so jobs go out in
    // the order they were queued.
    void Pump()
    {
        if (busy || jobs.empty())
            return;
        auto& job = jobs.front();
        auto self = this->shared_from_this();
        busy = true;
        switch (job.kind)
        {
        // Cuts the TCP connection without a close frame and discards the jobs queued behind it.
        case WsJob::Drop:
            Shutdown();
            jobs.clear();
            busy = false;
            return;
        case WsJob::Close:
            ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(job.code), job.reason),
                           [self](error_code)
                           {
                               self->busy = false;
                               self->jobs.pop_front();
                               self->Pump();
                           });
            return;
        case WsJob::Message:
        {
            ws.binary(job.binary);
            // A 10-byte message with fragment 4 goes out as frames of 4, 4 and 2 bytes, the last
            // one marked final. An empty message gives n = 0 and fin = true, so a single empty
            // frame is sent.
            size_t chunk = job.fragment ? job.fragment : job.data.size();
            size_t n = std::min(chunk, job.data.size() - offset);
            bool fin = offset + n == job.data.size();
            // The buffer points into the job's own data, so the job stays at the front of the
            // queue until its last frame has been written.
            ws.async_write_some(fin, asio::buffer(job.data.data() + offset, n),
                                [self, n, fin](error_code ec, size_t)
                                {
                                    self->busy = false;
                                    self->offset += n;
                                    // An error gives up the rest of the message. The queue is then
                                    // not pumped here; a later Enqueue does that.
                                    if (fin || ec)
                                    {
                                        self->offset = 0;
                                        self->jobs.pop_front();
                                    }
                                    if (!ec)
                                        self->Pump();
                                });
            return;
        }
        }
    }

    void Shutdown() override
    {
        // Errors are ignored because the peer may have closed already. A pending read then
        // completes with an error, and that is what marks the connection as ended.
        error_code ignored;
        Tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Tcp().socket().close(ignored);
    }
};

} // namespace LoopbackDetail

// Takes one connection, starts it and arms the next accept. Start only launches asynchronous work
// and returns, so several connections can be open at once.
void WebSocketTestServer::Impl::Accept()
{
    using namespace LoopbackDetail;
    acceptor.async_accept(
        [this](error_code ec, tcp::socket socket)
        {
            // Ends the accept chain, as happens when the acceptor is closed.
            if (ec)
                return;
            if (tls)
            {
                auto c = std::make_shared<WsConnection<beast::ssl_stream<beast::tcp_stream>>>(
                    *this, beast::tcp_stream(std::move(socket)), *tls);
                c->Start();
            }
            else
            {
                auto c = std::make_shared<WsConnection<beast::tcp_stream>>(
                    *this, beast::tcp_stream(std::move(socket)));
                c->Start();
            }
            Accept();
        });
}

WebSocketTestServer::WebSocketTestServer(const TestCertificate* certificate) : _impl(std::make_shared<Impl>())
{
    using namespace LoopbackDetail;
    _impl->tls = ServerContext(certificate);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    _impl->acceptor.open(endpoint.protocol());
    _impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    _impl->acceptor.bind(endpoint);
    _impl->acceptor.listen();
    _impl->port = _impl->acceptor.local_endpoint().port();
    // The first accept is armed before the I/O thread starts, so two threads never use the
    // acceptor at once. The port is already listening when the constructor returns.
    _impl->Accept();
    _impl->io.Start();
}

WebSocketTestServer::~WebSocketTestServer()
{
    // Posted rather than done here, because the sockets belong to the I/O thread.
    LoopbackDetail::asio::post(_impl->io.ioc,
                               [impl = _impl.get()]
                               {
                                   LoopbackDetail::error_code ignored;
                                   impl->acceptor.close(ignored);
                                   std::lock_guard lock(impl->mutex);
                                   for (auto& c : impl->connections)
                                       c->Shutdown();
                               });
    // Called without holding the mutex: a handler waiting for it would otherwise keep the join
    // from finishing.
    _impl->io.Stop();
    std::lock_guard lock(_impl->mutex);
    // The I/O thread has been joined, so no handler can be using the connections when they are
    // released.
    _impl->connections.clear();
}

uint16_t WebSocketTestServer::Port() const
{
    return _impl->port;
}

std::string WebSocketTestServer::Url(const std::string& pathAndQuery, const std::string& host) const
{
    return std::string(_impl->tls ? "wss://" : "ws://") + host + ":" + std::to_string(_impl->port) +
           pathAndQuery;
}

void WebSocketTestServer::SetEcho(bool echo)
{
    std::lock_guard lock(_impl->mutex);
    _impl->echo = echo;
}

// Counts connections since the server started, including ended ones, as they stay in the list
// until the server is destroyed.
bool WebSocketTestServer::WaitForConnections(size_t count)
{
    return LoopbackDetail::WaitFor(_impl->mutex, _impl->changed,
                                   [&] { return _impl->connections.size() >= count; });
}

size_t WebSocketTestServer::ConnectionCount() const
{
    std::lock_guard lock(_impl->mutex);
    return _impl->connections.size();
}

std::string WebSocketTestServer::LastServerName() const
{
    std::lock_guard lock(_impl->mutex);
    // An empty result can mean no connection yet, a plain connection or a client that sent no
    // name.
    return _impl->connections.empty() ? std::string() : _impl->connections.back()->serverName;
}

std::string WebSocketTestServer::LastTarget() const
{
    std::lock_guard lock(_impl->mutex);
    return _impl->connections.empty() ? std::string() : _impl->connections.back()->target;
}

void WebSocketTestServer::Send(std::vector<uint8_t> message, bool binary)
{
    SendFragmented(std::move(message), 0, binary);
}

// Queues the message on the newest connection and returns before it is sent; throws if there is no
// connection yet. The posted handler holds the connection, so it cannot disappear in between.
void WebSocketTestServer::SendFragmented(std::vector<uint8_t> message, size_t fragmentSize, bool binary)
{
    auto c = _impl->Newest();
    LoopbackDetail::WsJob job;
    job.data = std::move(message);
    job.fragment = fragmentSize;
    job.binary = binary;
    LoopbackDetail::asio::post(_impl->io.ioc,
                               [c, job = std::move(job)]() mutable { c->Enqueue(std::move(job)); });
}

// Waits its turn in the queue, so messages sent earlier go out before the close frame.
void WebSocketTestServer::Close(uint16_t code, const std::string& reason)
{
    auto c = _impl->Newest();
    LoopbackDetail::WsJob job;
    job.kind = LoopbackDetail::WsJob::Close;
    job.code = code;
    job.reason = reason;
    LoopbackDetail::asio::post(_impl->io.ioc,
                               [c, job = std::move(job)]() mutable { c->Enqueue(std::move(job)); });
}

// Also queued, so it takes effect after the jobs ahead of it.
void WebSocketTestServer::Drop()
{
    auto c = _impl->Newest();
    LoopbackDetail::WsJob job;
    job.kind = LoopbackDetail::WsJob::Drop;
    LoopbackDetail::asio::post(_impl->io.ioc,
                               [c, job = std::move(job)]() mutable { c->Enqueue(std::move(job)); });
}

// Needs a connection to exist already, otherwise Newest throws. After a time-out it returns what
// has arrived so far, so callers should check the size; it may also hold more than asked for.
std::vector<std::vector<uint8_t>> WebSocketTestServer::WaitForMessages(size_t count)
{
    auto c = _impl->Newest();
    LoopbackDetail::WaitFor(_impl->mutex, _impl->changed, [&] { return c->received.size() >= count; });
    std::lock_guard lock(_impl->mutex);
    return c->received;
}

// Empty either when the client ended without a close code or when the time limit passed first.
std::optional<int> WebSocketTestServer::WaitForClientClose()
{
    auto c = _impl->Newest();
    LoopbackDetail::WaitFor(_impl->mutex, _impl->changed, [&] { return c->ended; });
    std::lock_guard lock(_impl->mutex);
    return c->clientClose;
}

// ---------------------------------------------------------------- HTTP server

struct HttpTestServer::Impl
{
    LoopbackDetail::IoThread io;
    std::unique_ptr<LoopbackDetail::ssl::context> tls;
    LoopbackDetail::tcp::acceptor acceptor{io.ioc};
    uint16_t port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::function<Reply(const Request&)> handler;
    std::vector<Request> requests;
    // Connections deliberately left unanswered. Holding them keeps their sockets open; the void
    // pointer lets plain and TLS connections share the list.
    std::vector<std::shared_ptr<void>> hanging;

    void Accept();
};

namespace LoopbackDetail
{

// Handles one request and one reply. The pending handler's shared pointer keeps the object alive,
// so the socket closes when the last handler finishes, unless the connection was put in the
// hanging list.
template <class Stream> struct HttpConnection : std::enable_shared_from_this<HttpConnection<Stream>>
{
    HttpTestServer::Impl& server;
    Stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;

    template <class... Args>
    explicit HttpConnection(HttpTestServer::Impl& s, Args&&... args)
        : server(s), stream(std::forward<Args>(args)...)
    {
    }

    void Start()
    {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>)
        {
            stream.async_handshake(ssl::stream_base::server,
                                   [self = this->shared_from_this()](error_code ec)
                                   {
                                       if (!ec)
                                           self->Read();
                                   });
        }
        else
        {
            Read();
        }
    }

    void Read()
    {
        http::async_read(stream, buffer, request,
                         [self = this->shared_from_this()](error_code ec, size_t)
                         {
                             if (ec)
                                 return;
                             HttpTestServer::Request r;
                             r.Method = std::string(self->request.method_string());
                             r.Target = std::string(self->request.target());
                             for (const auto& field : self->request)
                             {
                                 std::string name(field.name_string());
                                 for (auto& ch : name)
                                     ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                                 // When a header is repeated, the last value replaces the earlier
                                 // ones.
                                 r.Headers[name] = std::string(field.value());
                             }
                             r.Body = self->request.body();
                             // The handler is copied under the lock and called after its release,
                             // so it may use the server's locking methods. It runs on the I/O
                             // thread, so other connections wait while it works.
                             std::function<HttpTestServer::Reply(const HttpTestServer::Request&)> handler;
                             {
                                 std::lock_guard lock(self->server.mutex);
                                 self->server.requests.push_back(r);
                                 handler = self->server.handler;
                             }
                             // Signalled before the handler is called, so WaitForRequests can
                             // return before the reply has been sent.
                             self->server.changed.notify_all();
                             HttpTestServer::Reply reply;
                             // With no handler set, the default-constructed reply is used.
                             if (handler)
                                 reply = handler(r);
                             if (reply.Hang)
                             {
                                 std::lock_guard lock(self->server.mutex);
                                 self->server.hanging.push_back(self);
                                 return;
                             }
                             self->response.result(static_cast<unsigned>(reply.Status));
                             // 11 is Beast's notation for HTTP/1.1.
                             self->response.version(11);
                             self->response.set(http::field::content_type, reply.ContentType);
                             self->response.set(http::field::connection, "close");
                             self->response.body() = reply.Body;
                             // Derives the Content-Length from the body, so it has to follow the
                             // body's assignment.
                             self->response.prepare_payload();
                             // The response is a member because Beast reads from it until the
                             // write completes.
                             http::async_write(self->stream, self->response,
                                               [self](error_code, size_t)
                                               {
                                                   error_code ignored;
                                                   // Tells the client that nothing more will come; the
                                                   // socket itself closes when this handler releases
                                                   // the connection.
                                                   beast::get_lowest_layer(self->stream)
                                                       .socket()
                                                       .shutdown(tcp::socket::shutdown_send, ignored);
                                               });
                         });
    }
};

} // namespace LoopbackDetail

void HttpTestServer::Impl::Accept()
{
    using namespace LoopbackDetail;
    acceptor.async_accept(
        [this](error_code ec, tcp::socket socket)
        {
            if (ec)
                return;
            if (tls)
                std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
                    *this, beast::tcp_stream(std::move(socket)), *tls)
                    ->Start();
            else
                std::make_shared<HttpConnection<beast::tcp_stream>>(*this, std::move(socket))->Start();
            Accept();
        });
}

HttpTestServer::HttpTestServer(const TestCertificate* certificate) : _impl(std::make_shared<Impl>())
{
    using namespace LoopbackDetail;
    _impl->tls = ServerContext(certificate);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    _impl->acceptor.open(endpoint.protocol());
    _impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    _impl->acceptor.bind(endpoint);
    _impl->acceptor.listen();
    _impl->port = _impl->acceptor.local_endpoint().port();
    // As in the WebSocket server, the first accept is armed before the I/O thread starts.
    _impl->Accept();
    _impl->io.Start();
}

HttpTestServer::~HttpTestServer()
{
    LoopbackDetail::asio::post(_impl->io.ioc,
                               [impl = _impl.get()]
                               {
                                   LoopbackDetail::error_code ignored;
                                   impl->acceptor.close(ignored);
                               });
    _impl->io.Stop();
    std::lock_guard lock(_impl->mutex);
    // Releasing the unanswered connections closes their sockets, now that no handler can run.
    _impl->hanging.clear();
}

uint16_t HttpTestServer::Port() const
{
    return _impl->port;
}

std::string HttpTestServer::Url(const std::string& pathAndQuery, const std::string& host) const
{
    return std::string(_impl->tls ? "https://" : "http://") + host + ":" + std::to_string(_impl->port) +
           pathAndQuery;
}

void HttpTestServer::SetHandler(std::function<Reply(const Request&)> handler)
{
    // A request whose handler was already copied finishes with the old one.
    std::lock_guard lock(_impl->mutex);
    _impl->handler = std::move(handler);
}

// Counts requests since the server started, so a second wait must ask for the running total, not
// for the number of new ones.
bool HttpTestServer::WaitForRequests(size_t count)
{
    return LoopbackDetail::WaitFor(_impl->mutex, _impl->changed,
                                   [&] { return _impl->requests.size() >= count; });
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const
{
    std::lock_guard lock(_impl->mutex);
    return _impl->requests;
}

} // namespace Zenvar::Testing
