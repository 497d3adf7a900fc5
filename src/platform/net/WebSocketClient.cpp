/*
 * Runs a WebSocket connection on Boost.Beast with one I/O thread per client. Connect, send,
 * receive and close each wrap their arguments in an operation object with a task source, hand it
 * to that thread and return the task, which a handler completes later. Streams, queues and flags
 * belong to the I/O thread, while the state is atomic and the waiting receive sits in a slot under
 * a mutex. Cancellation may come from another thread and races with completion; the first to set
 * the task wins, which is why the Try forms are used. A client connects once: no path leads back
 * to the initial state.
 */
#include "platform/net/WebSocketClient.h"

#include "platform/net/Url.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace Zenvar::Net
{

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace
{

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Groups the errors that mean the connection ended without a close handshake, so that receive,
// send and close report them alike. stream_truncated is the TLS form: the peer dropped the
// connection without its closing alert.
bool IsPrematureClose(const error_code& ec)
{
    return ec == asio::error::eof || ec == asio::error::connection_reset ||
           ec == asio::error::connection_aborted || ec == asio::error::broken_pipe ||
           ec == asio::error::not_connected || ec == ssl::error::stream_truncated ||
           ec == beast::http::error::end_of_stream;
}

std::exception_ptr Failure(WebSocketError kind, const std::string& text)
{
    return std::make_exception_ptr(WebSocketClientException(kind, text));
}

// The table is indexed by the numeric value of the state, so its order must follow the enum's; a
// new state needs its name at the same position.
std::exception_ptr InvalidState(WebSocketState state)
{
    static const char* names[] = {"None",          "Connecting", "Open",   "CloseSent",
                                  "CloseReceived", "Closed",     "Aborted"};
    return Failure(WebSocketError::InvalidState, std::string("The WebSocket is in an invalid state ('") +
                                                     names[static_cast<int>(state)] +
                                                     "') for this operation.");
}

// The buffer is only a view of the caller's memory, which has to stay valid until the task ends.
// Cancellation takes the operation out of the slot before it ends the task, so nothing is copied
// into the buffer afterwards.
struct ReceiveOp
{
    std::span<uint8_t> buffer;
    TaskCompletionSource<WebSocketReceiveResult> done;
    CancellationRegistration registration;
};

// Owns the bytes. The write handler holds the operation by shared pointer, which keeps them in
// place while the socket still reads from them.
struct SendOp
{
    std::vector<uint8_t> data;
    WebSocketMessageType type = WebSocketMessageType::Binary;
    bool endOfMessage = true;
    TaskCompletionSource<> done;
    CancellationRegistration registration;
};

// One caller waiting for the close handshake. Several can wait for the same one, and each can be
// cancelled without touching the others.
struct CloseOp
{
    TaskCompletionSource<> done;
    CancellationRegistration registration;
};

// Carries one connection attempt through its chain of handlers, each of which captures it by
// shared pointer.
struct ConnectOp
{
    Url url;
    TaskCompletionSource<> done;
    CancellationRegistration registration;
    tcp::resolver::results_type endpoints;
};

} // namespace

// Handlers capture this object by plain pointer. That holds because they run inside run(), and the
// thread that calls run() has its own shared pointer to the object.
struct WebSocketClient::Impl : std::enable_shared_from_this<Impl>
{
    TlsOptions tls;
    // Declared before the resolver and the streams: members are destroyed in reverse order, and
    // those must go before the context they are built on.
    asio::io_context ioc;
    // Keeps run() from returning while no operation is outstanding, such as before the connect or
    // between two receives.
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    std::thread thread;
    std::atomic<WebSocketState> state{WebSocketState::None};

    // Everything below is touched on the I/O thread only, except `receiver` (under recvMutex).
    std::unique_ptr<ssl::context> sslContext;
    // At most one of the two streams exists, chosen by the URL's scheme. The TLS stream uses
    // sslContext, which is therefore declared before it.
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
    tcp::resolver resolver{ioc};
    std::shared_ptr<ConnectOp> connecting;

    std::mutex recvMutex;
    std::shared_ptr<ReceiveOp> receiver;

    bool readInFlight = false;
    // Target of the read in flight. It is resized just before a read starts and its bytes are
    // copied out when the read ends.
    std::vector<uint8_t> rx;
    // What the socket delivered that no receive has taken yet.
    std::vector<uint8_t> pending;
    size_t pendingOffset = 0;
    // Kept apart from the size of pending, because an empty message has to be delivered too: it
    // has no bytes but still ends a message.
    bool hasPending = false;
    bool pendingEnd = true;
    WebSocketMessageType pendingType = WebSocketMessageType::Binary;
    // The end of the stream (close message or failure), reported to the next receive.
    std::optional<WebSocketReceiveResult> closeResult;
    std::exception_ptr readFailure;
    bool closeFrameReceived = false;
    // Set when the close handshake cut off a read; the close handler then has to finish the
    // waiting receive.
    bool readWaitsForClose = false;

    std::deque<std::shared_ptr<SendOp>> sendQueue;
    bool writing = false;

    bool closing = false;
    // Callers that share the running close handshake and complete with its outcome.
    std::vector<std::shared_ptr<CloseOp>> closeWaiters;

    // Calls f with whichever stream exists, so the same code serves both types. Does nothing
    // before a stream has been made.
    template <class F> void WithStream(F&& f)
    {
        if (secure)
            f(*secure);
        else if (plain)
            f(*plain);
    }

    beast::tcp_stream* Lowest()
    {
        if (secure)
            return &beast::get_lowest_layer(*secure);
        if (plain)
            return &beast::get_lowest_layer(*plain);
        return nullptr;
    }

    // Ends whatever stage is running: the resolver is cancelled because during a name lookup there
    // is no connection to close. Operations pending on the socket then finish with
    // operation_aborted, and their handlers settle the tasks. Errors are ignored, as the socket
    // may not be open or connected.
    void CloseSocket()
    {
        resolver.cancel();
        if (auto* s = Lowest())
        {
            error_code ignored;
            s->socket().shutdown(tcp::socket::shutdown_both, ignored);
            s->socket().close(ignored);
        }
    }

    // ---- connect ----

    void StartConnect(std::shared_ptr<ConnectOp> op)
    {
        // Lets FailAll reach an attempt that is still under way.
        connecting = op;
        const Url& url = op->url;
        try
        {
            if (url.Scheme == "wss")
            {
                sslContext = std::make_unique<ssl::context>(ssl::context::tls_client);
                // This checks the certificate chain only; the host name is checked by the callback
                // set further down.
                sslContext->set_verify_mode(ssl::verify_peer);
                if (tls.CaFile.empty())
                    sslContext->set_default_verify_paths();
                else
                    sslContext->load_verify_file(tls.CaFile);
                secure = std::make_unique<SecureStream>(ioc, *sslContext);
                auto& tlsStream = secure->next_layer();
                // SNI carries names only, never address literals.
                if (!url.IsIpLiteral &&
                    !SSL_set_tlsext_host_name(tlsStream.native_handle(), url.Host.c_str()))
                    throw Exception("cannot set the TLS server name");
                // Without this a valid certificate issued for a different host would pass.
                tlsStream.set_verify_callback(ssl::host_name_verification(url.Host));
            }
            else
            {
                plain = std::make_unique<PlainStream>(ioc);
            }
        }
        catch (const std::exception& e)
        {
            // This runs on the I/O thread, where an exception would leave run() and end the
            // process, so set-up errors are reported through the task.
            FailConnect(op, std::string("WebSocket: ") + e.what());
            return;
        }
        resolver.async_resolve(
            url.Host, std::to_string(url.Port),
            [this, op](const error_code& ec, tcp::resolver::results_type results)
            {
                if (ec)
                    return FailConnect(op, "Unable to resolve " + op->url.Host + ": " + ec.message());
                op->endpoints = std::move(results);
                // Tries the resolved addresses in turn until one connects, so a host with several
                // addresses survives a dead one.
                Lowest()->async_connect(op->endpoints, [this, op](const error_code& ec2, const tcp::endpoint&)
                                        { OnTcpConnected(op, ec2); });
            });
    }

    // With TLS the handshake comes first, since the upgrade request must travel encrypted; a plain
    // connection goes straight to the upgrade.
    void OnTcpConnected(const std::shared_ptr<ConnectOp>& op, const error_code& ec)
    {
        if (ec)
            return FailConnect(op, "Unable to connect to " + op->url.HostHeader() + ": " + ec.message());
        if (secure)
        {
            secure->next_layer().async_handshake(ssl::stream_base::client,
                                                 [this, op](const error_code& ec2)
                                                 {
                                                     if (ec2)
                                                         return FailConnect(
                                                             op, "TLS handshake with " + op->url.Host +
                                                                     " failed: " + ec2.message());
                                                     Upgrade(op);
                                                 });
        }
        else
        {
            Upgrade(op);
        }
    }

    void Upgrade(const std::shared_ptr<ConnectOp>& op)
    {
        WithStream(
            [&](auto& ws)
            {
                ws.binary(true);
                ws.async_handshake(op->url.HostHeader(), op->url.PathAndQuery,
                                   [this, op](const error_code& ec)
                                   {
                                       if (ec)
                                           return FailConnect(op,
                                                              "WebSocket upgrade failed: " + ec.message());
                                       connecting.reset();
                                       // The cancel callback acts only while the state is still
                                       // Connecting, so a cancellation that ended the task just
                                       // before this point has to be handled here.
                                       if (op->done.GetTask().IsCompleted())
                                       {
                                           // Cancelled while the upgrade was under way.
                                           state = WebSocketState::Aborted;
                                           CloseSocket();
                                           return;
                                       }
                                       // Stored before the task completes, so code that resumes on
                                       // the task already finds the socket open.
                                       state = WebSocketState::Open;
                                       op->registration.Dispose();
                                       op->done.TrySetResult();
                                   });
            });
    }

    // Common end of each failed connect stage. After a cancellation the state stays Aborted and
    // the exception has no effect, because the task is already cancelled.
    void FailConnect(const std::shared_ptr<ConnectOp>& op, const std::string& text)
    {
        connecting.reset();
        CloseSocket();
        if (state != WebSocketState::Aborted)
            state = WebSocketState::Closed;
        op->registration.Dispose();
        op->done.TrySetException(Failure(WebSocketError::ConnectFailure, text));
    }

    // ---- receive ----

    void PumpReceive()
    {
        // Whatever is already held is served first, without touching the socket. Bytes read for a
        // receive that was cancelled meanwhile reach the next one this way.
        if (hasPending || closeResult || readFailure)
        {
            Deliver();
            return;
        }
        // Beast allows one read at a time. The handler of the running read comes back here and
        // serves a receive that arrived in between.
        if (readInFlight)
            return;
        {
            std::lock_guard lock(recvMutex);
            if (!receiver)
                return;
            // The read is as large as the caller's buffer, within limits: 100000 becomes 65536,
            // and 0 becomes 1. With an empty buffer that one byte stays pending and the receive
            // completes with a count of 0.
            rx.resize(std::clamp<size_t>(receiver->buffer.size(), 1, 65536));
        }
        auto s = state.load();
        // Reading goes on after our own close frame was sent, as the peer may still have data and
        // its own close frame on the way.
        if (s != WebSocketState::Open && s != WebSocketState::CloseSent)
        {
            readFailure = InvalidState(s);
            Deliver();
            return;
        }
        readInFlight = true;
        WithStream(
            [&](auto& ws)
            {
                ws.async_read_some(asio::buffer(rx),
                                   [this, &ws](const error_code& ec, size_t n)
                                   {
                                       // Cleared before OnRead, which may start the next read
                                       // through PumpReceive.
                                       readInFlight = false;
                                       OnRead(ws, ec, n);
                                   });
            });
    }

    // Turns the peer's close frame into a receive result. A frame without a status is reported as
    // 1005, the protocol's code for "no status received".
    template <class Ws> static WebSocketReceiveResult CloseMessage(Ws& ws)
    {
        WebSocketReceiveResult r;
        r.MessageType = WebSocketMessageType::Close;
        const auto& reason = ws.reason();
        r.CloseStatus = reason.code == websocket::close_code::none ? 1005 : static_cast<int>(reason.code);
        r.CloseStatusDescription = std::string(reason.reason.data(), reason.reason.size());
        return r;
    }

    // Sorts the outcome of a read into pending data, a close message or a failure, then lets
    // PumpReceive hand it over. If no receive is waiting any more, the outcome stays stored for
    // the next one.
    template <class Ws> void OnRead(Ws& ws, const error_code& ec, size_t n)
    {
        if (!ec)
        {
            // A read starts only when nothing is pending, so no undelivered bytes are overwritten
            // here.
            pending.assign(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(n));
            pendingOffset = 0;
            hasPending = true;
            pendingEnd = ws.is_message_done();
            pendingType = ws.got_text() ? WebSocketMessageType::Text : WebSocketMessageType::Binary;
        }
        else if (ec == websocket::error::closed)
        {
            // The peer's close frame: Beast has answered it and closed the socket.
            closeFrameReceived = true;
            state = WebSocketState::Closed;
            closeResult = CloseMessage(ws);
        }
        else if (IsPrematureClose(ec))
        {
            state = WebSocketState::Aborted;
            readFailure =
                Failure(WebSocketError::ConnectionClosedPrematurely,
                        "The remote party closed the WebSocket connection without completing the close "
                        "handshake.");
        }
        else if (ec == asio::error::operation_aborted && closing)
        {
            // Our close handshake took the read over; its outcome ends this read.
            readWaitsForClose = true;
            // Returning without PumpReceive leaves the receive in its slot until the close handler
            // has stored the outcome and pumps again.
            return;
        }
        else if (ec == asio::error::operation_aborted && state == WebSocketState::Closed)
        {
            // The close handshake finished before this handler ran, so closing is already false
            // and the close reason is taken here.
            closeResult = CloseMessage(ws);
        }
        else if (ec == asio::error::operation_aborted && state == WebSocketState::Aborted)
        {
            // AbortNow closed the socket under this read.
            readFailure = InvalidState(WebSocketState::Aborted);
        }
        else
        {
            if (state != WebSocketState::Closed)
                state = WebSocketState::Aborted;
            readFailure = Failure(WebSocketError::Faulted, "WebSocket receive failed: " + ec.message());
        }
        PumpReceive();
    }

    // Hands what is pending to the waiting receive, if there is one.
    void Deliver()
    {
        std::shared_ptr<ReceiveOp> op;
        WebSocketReceiveResult result;
        std::exception_ptr failure;
        {
            // Copying and emptying the slot happen under one lock. A cancellation that comes later
            // finds the slot changed and does nothing, so a receive that took bytes cannot end as
            // cancelled.
            std::lock_guard lock(recvMutex);
            if (!receiver)
                return;
            op = std::move(receiver);
            if (hasPending)
            {
                // With 10 bytes pending and buffers of 4, successive receives get 4, 4 and 2
                // bytes. Only the last can report the end of the message, and only if the frame
                // data ended it.
                size_t available = pending.size() - pendingOffset;
                size_t count = std::min(available, op->buffer.size());
                std::copy_n(pending.begin() + static_cast<std::ptrdiff_t>(pendingOffset), count,
                            op->buffer.begin());
                pendingOffset += count;
                result.Count = count;
                result.MessageType = pendingType;
                result.EndOfMessage = pendingEnd && pendingOffset == pending.size();
                if (pendingOffset == pending.size())
                    hasPending = false;
            }
            else if (closeResult)
            {
                // The close message is handed out once.
                result = *closeResult;
                closeResult.reset();
                // Any receive after the close message finds the socket closed.
                readFailure = InvalidState(WebSocketState::Closed);
            }
            else
            {
                // Left in place, so later receives fail as well.
                failure = readFailure;
            }
        }
        // Done after the lock is released: the cancel callback takes the same mutex, and so does
        // ReceiveAsync if a continuation runs inline and calls it.
        op->registration.Dispose();
        if (failure)
            op->done.TrySetException(failure);
        else
            op->done.TrySetResult(std::move(result));
    }

    // ---- send ----

    void PumpSend()
    {
        // Beast allows one write at a time. The loop moves on only past operations that end
        // without writing; once a write starts, its handler calls PumpSend for the next.
        while (!writing && !sendQueue.empty())
        {
            auto op = sendQueue.front();
            sendQueue.pop_front();
            if (op->done.GetTask().IsCompleted())
                continue; // cancelled before it started: never sent
            auto s = state.load();
            // The state is checked when an operation's turn comes, not when it was queued, so
            // sends still waiting when the connection ends fail here.
            if (s != WebSocketState::Open && s != WebSocketState::CloseReceived)
            {
                op->done.TrySetException(InvalidState(s));
                continue;
            }
            writing = true;
            WithStream(
                [&](auto& ws)
                {
                    // Text or binary is a setting of the stream, not of the write, so it is set
                    // again for each operation.
                    ws.binary(op->type != WebSocketMessageType::Text);
                    // With endOfMessage false the message stays open and the next send continues
                    // it: "ab" with false, then "cd" with true, reach the peer as one message
                    // "abcd".
                    ws.async_write_some(op->endOfMessage, asio::buffer(op->data),
                                        [this, op](const error_code& ec, size_t)
                                        {
                                            writing = false;
                                            op->registration.Dispose();
                                            if (ec)
                                            {
                                                if (IsPrematureClose(ec))
                                                    state = WebSocketState::Aborted;
                                                // Has no effect if the caller cancelled during the
                                                // write.
                                                op->done.TrySetException(
                                                    Failure(IsPrematureClose(ec)
                                                                ? WebSocketError::ConnectionClosedPrematurely
                                                                : WebSocketError::Faulted,
                                                            "WebSocket send failed: " + ec.message()));
                                            }
                                            else
                                            {
                                                op->done.TrySetResult();
                                            }
                                            PumpSend();
                                        });
                });
        }
    }

    // ---- close ----

    void StartClose(std::shared_ptr<CloseOp> waiter, int status, std::string description)
    {
        auto s = state.load();
        // Closing a closed socket succeeds at once. One that was not connected yet, or was
        // aborted, gets an InvalidState failure below.
        if (s == WebSocketState::Closed)
        {
            waiter->done.TrySetResult();
            return;
        }
        if (s != WebSocketState::Open && s != WebSocketState::CloseReceived && s != WebSocketState::CloseSent)
        {
            waiter->done.TrySetException(InvalidState(s));
            return;
        }
        // A later close joins the handshake already running; its own status and description are
        // not sent.
        closeWaiters.push_back(std::move(waiter));
        if (closing)
            return;
        closing = true;
        // From here on PumpSend refuses what is still queued, so no data follows the close frame.
        state = WebSocketState::CloseSent;
        websocket::close_reason reason(static_cast<websocket::close_code>(status), description);
        WithStream(
            [&](auto& ws)
            {
                ws.async_close(reason,
                               [this, &ws](const error_code& ec)
                               {
                                   closing = false;
                                   // An aborted close counts as success if the peer's close frame
                                   // was read meanwhile: OnRead saw the end of the handshake
                                   // first.
                                   bool ok = !ec || ec == websocket::error::closed ||
                                             (ec == asio::error::operation_aborted && closeFrameReceived);
                                   std::exception_ptr failure;
                                   if (ok)
                                   {
                                       state = WebSocketState::Closed;
                                   }
                                   else
                                   {
                                       // Closed is final and is not turned into Aborted by a late
                                       // error.
                                       if (state != WebSocketState::Closed)
                                           state = WebSocketState::Aborted;
                                       failure =
                                           IsPrematureClose(ec)
                                               ? Failure(WebSocketError::ConnectionClosedPrematurely,
                                                         "The connection ended during the close handshake.")
                                               : Failure(WebSocketError::Faulted,
                                                         "WebSocket close failed: " + ec.message());
                                   }
                                   // Finishes the receive whose read this handshake cut off, with
                                   // the peer's close message or with the same failure the closers
                                   // get.
                                   if (readWaitsForClose)
                                   {
                                       readWaitsForClose = false;
                                       if (failure)
                                           readFailure = failure;
                                       else
                                           closeResult = CloseMessage(ws);
                                       PumpReceive();
                                   }
                                   // Taken out of the member first, so the loop does not walk a
                                   // list that FailAll would clear if a continuation destroyed the
                                   // client on this thread.
                                   auto waiters = std::move(closeWaiters);
                                   closeWaiters.clear();
                                   for (auto& w : waiters)
                                   {
                                       w->registration.Dispose();
                                       if (failure)
                                           w->done.TrySetException(failure);
                                       else
                                           w->done.TrySetResult();
                                   }
                               });
            });
    }

    // Drops the connection without a close handshake. The state is set before the socket closes,
    // because the handlers of the aborted operations read it to choose their error.
    void AbortNow()
    {
        if (state != WebSocketState::Closed)
            state = WebSocketState::Aborted;
        CloseSocket();
    }

    // Fails whatever still waits; used when the client goes away.
    void FailAll()
    {
        // Needed because the destructor stops the context right afterwards, and handlers that have
        // not run by then do not settle these tasks.
        auto disposed = std::make_exception_ptr(ObjectDisposedException("WebSocketClient"));
        if (connecting)
            connecting->done.TrySetException(disposed);
        connecting.reset();
        std::shared_ptr<ReceiveOp> op;
        {
            // The slot is emptied under the lock, as a cancel callback may be looking at it on
            // another thread; the task is failed after the lock is released.
            std::lock_guard lock(recvMutex);
            op = std::move(receiver);
        }
        if (op)
            op->done.TrySetException(disposed);
        for (auto& s : sendQueue)
            s->done.TrySetException(disposed);
        sendQueue.clear();
        for (auto& w : closeWaiters)
            w->done.TrySetException(disposed);
        closeWaiters.clear();
    }
};

WebSocketClient::WebSocketClient(TlsOptions tls) : _impl(std::make_shared<Impl>())
{
    // Set before the thread starts, so the thread sees it without a lock.
    _impl->tls = std::move(tls);
    // The thread's own shared pointer keeps the object alive until run() returns, even when the
    // client is already gone.
    _impl->thread = std::thread([impl = _impl] { impl->ioc.run(); });
}

WebSocketClient::~WebSocketClient()
{
    auto impl = _impl;
    // The client can be destroyed from a continuation on the I/O thread. Waiting for a posted step
    // or joining would then block the thread on itself, so the teardown runs directly and the
    // thread is detached.
    if (impl->thread.get_id() == std::this_thread::get_id())
    {
        impl->AbortNow();
        impl->FailAll();
        impl->work.reset();
        impl->ioc.stop();
        impl->thread.detach();
        return;
    }
    std::promise<void> stopped;
    // The streams belong to the I/O thread, so the teardown is posted there. The promise can be
    // captured by reference because this function waits for it.
    asio::post(impl->ioc,
               [impl, &stopped]
               {
                   impl->AbortNow();
                   impl->FailAll();
                   stopped.set_value();
               });
    // Must come before stop(): a stopped context might not run the posted step, and this wait
    // would not end.
    stopped.get_future().wait();
    impl->work.reset();
    impl->ioc.stop();
    // After the join no handler is running that could still use the plain pointers.
    impl->thread.join();
}

WebSocketState WebSocketClient::State() const noexcept
{
    return _impl->state.load();
}

Task<> WebSocketClient::ConnectAsync(std::string url, CancellationToken token)
{
    // A bad URL throws before the state changes, so the client can still be connected with a good
    // one.
    auto parsed = Url::Parse(url);
    if (parsed.Scheme != "ws" && parsed.Scheme != "wss")
        throw ArgumentException("Unsupported protocol: " + parsed.Scheme);
    auto expected = WebSocketState::None;
    // The exchange lets only one caller leave the initial state, even when two threads connect at
    // once.
    if (!_impl->state.compare_exchange_strong(expected, WebSocketState::Connecting))
        throw InvalidOperationException("The WebSocket has already been started.");
    auto op = std::make_shared<ConnectOp>();
    op->url = std::move(parsed);
    auto task = op->done.GetTask();
    if (token.CanBeCanceled())
    {
        std::weak_ptr<Impl> weak = _impl;
        // The operation owns the registration, so a callback with a strong pointer to the
        // operation could form a cycle; both captures are weak.
        op->registration = token.Register(
            [weak, weakOp = std::weak_ptr<ConnectOp>(op)]
            {
                auto op = weakOp.lock();
                // If the connect has already completed, the cancellation comes too late and leaves
                // the connection alone.
                if (!op || !op->done.TrySetCanceled())
                    return;
                if (auto impl = weak.lock())
                    asio::post(impl->ioc,
                               [impl = impl.get()]
                               {
                                   // Checked again on the I/O thread, since the attempt may have
                                   // ended while this step was queued.
                                   if (impl->state == WebSocketState::Connecting)
                                       impl->AbortNow();
                               });
            });
    }
    asio::post(_impl->ioc,
               [impl = _impl.get(), op]
               {
                   // Cancelled before it began, so no lookup or socket is started.
                   if (op->done.GetTask().IsCompleted())
                   {
                       impl->state = WebSocketState::Aborted;
                       return;
                   }
                   impl->StartConnect(op);
               });
    return task;
}

Task<> WebSocketClient::SendAsync(std::vector<uint8_t> data, WebSocketMessageType type, bool endOfMessage,
                                  CancellationToken token)
{
    // A close frame belongs to the close handshake, which StartClose tracks, so it cannot be sent
    // as ordinary data.
    if (type == WebSocketMessageType::Close)
        throw ArgumentException("A close message is sent with CloseAsync.");
    auto op = std::make_shared<SendOp>();
    op->data = std::move(data);
    op->type = type;
    op->endOfMessage = endOfMessage;
    auto task = op->done.GetTask();
    if (token.IsCancellationRequested())
    {
        op->done.TrySetCanceled();
        return task;
    }
    if (token.CanBeCanceled())
        op->registration = token.Register(
            [weakOp = std::weak_ptr<SendOp>(op)]
            {
                // Ends the task only. PumpSend skips the operation if it is still queued; a write
                // already started continues.
                if (auto op = weakOp.lock())
                    op->done.TrySetCanceled();
            });
    // Posted steps run in order on the one thread, so sends made one after another go out in that
    // order.
    asio::post(_impl->ioc,
               [impl = _impl.get(), op]
               {
                   impl->sendQueue.push_back(op);
                   impl->PumpSend();
               });
    return task;
}

Task<WebSocketReceiveResult> WebSocketClient::ReceiveAsync(std::span<uint8_t> buffer, CancellationToken token)
{
    auto op = std::make_shared<ReceiveOp>();
    op->buffer = buffer;
    auto task = op->done.GetTask();
    if (token.IsCancellationRequested())
    {
        op->done.TrySetCanceled();
        return task;
    }
    {
        // The check and the store share one lock, so two threads cannot both take the slot.
        std::lock_guard lock(_impl->recvMutex);
        if (_impl->receiver)
            throw InvalidOperationException("There is already one outstanding 'ReceiveAsync' call for this "
                                            "WebSocket instance.");
        _impl->receiver = op;
    }
    if (token.CanBeCanceled())
    {
        std::weak_ptr<Impl> weak = _impl;
        // Registered only after the slot is filled. If the token is cancelled at this very moment,
        // the callback must find the operation there, or it would do nothing.
        op->registration = token.Register(
            [weak, weakOp = std::weak_ptr<ReceiveOp>(op)]
            {
                auto op = weakOp.lock();
                auto impl = weak.lock();
                if (!op || !impl)
                    return;
                {
                    std::lock_guard lock(impl->recvMutex);
                    // Another value in the slot means Deliver has already taken this receive, and
                    // its result stands.
                    if (impl->receiver != op)
                        return;
                    impl->receiver.reset();
                }
                // The read on the socket is not stopped; its bytes become pending and go to the
                // next receive.
                op->done.TrySetCanceled();
            });
    }
    asio::post(_impl->ioc, [impl = _impl.get()] { impl->PumpReceive(); });
    return task;
}

Task<> WebSocketClient::CloseAsync(int closeStatus, std::string description, CancellationToken token)
{
    auto waiter = std::make_shared<CloseOp>();
    auto task = waiter->done.GetTask();
    if (token.IsCancellationRequested())
    {
        waiter->done.TrySetCanceled();
        return task;
    }
    // A cancelled close ends for its caller; the handshake itself goes on.
    if (token.CanBeCanceled())
        waiter->registration = token.Register(
            [weak = std::weak_ptr<CloseOp>(waiter)]
            {
                if (auto w = weak.lock())
                    w->done.TrySetCanceled();
            });
    // The state is judged in StartClose on the I/O thread, so a close in a wrong state fails
    // through the task rather than by a throw.
    asio::post(_impl->ioc, [impl = _impl.get(), waiter, closeStatus, description = std::move(description)]
               { impl->StartClose(waiter, closeStatus, description); });
    return task;
}

// Returns before the abort has happened, so State() may still show the old state for a moment.
void WebSocketClient::Abort()
{
    asio::post(_impl->ioc, [impl = _impl.get()] { impl->AbortNow(); });
}

} // namespace Zenvar::Net
