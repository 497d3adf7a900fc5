/*
 * Runs a WebSocket client behind two queues: Write fills one, TryRead drains the other, and two
 * loops started by ConnectAsync move the messages to and from the socket. The loops work on a
 * shared State instead of the transport object, so they can finish after that object is gone. The
 * socket and the loop contexts sit behind one mutex, while the close code is atomic. Stopping goes
 * through cancelled contexts, and once the read loop has ended TryRead hands out what is still
 * queued and then throws.
 */
#include "session/ThreadedWebSocket.h"

#include "core/Async.h"
#include "platform/engine/Debug.h"
#include "platform/net/WebSocketClient.h"
#include "platform/tasks/ConcurrentQueue.h"
#include "platform/tasks/Tasks.h"
#include "session/WebSocketExceptions.h"

#include <mutex>

namespace Zenvar
{

// What the loops share with the transport object; it outlives both.
struct ThreadedWebSocket::State
{
    std::string url;
    Net::TlsOptions tls;
    // The same atomic as the transport's own _closeCode, so a code recorded by a loop shows up in
    // the transport object.
    std::shared_ptr<std::atomic<WebSocketCloseCode>> closeCode;
    ConcurrentQueue<std::vector<uint8_t>> writeQueue;
    ConcurrentQueue<std::vector<uint8_t>> readQueue;

    // Guards the socket and both contexts. Users copy them out under the lock and act on the
    // copies after releasing it, so no cancellation or network call runs while it is held.
    mutable std::mutex mutex;
    std::shared_ptr<Net::WebSocketClient> socket;
    AsyncContext writeContext;
    AsyncContext readContext;

    std::shared_ptr<Net::WebSocketClient> Socket() const
    {
        std::lock_guard lock(mutex);
        return socket;
    }

    bool IsConnected() const
    {
        auto s = Socket();
        return s && s->State() == Net::WebSocketState::Open;
    }

    void Close(WebSocketCloseCode code)
    {
        // The first recorded code wins: after Close(Normal), the read loop's later Close(Away)
        // finds Normal instead of NotSet and changes nothing. Passing NotSet records nothing
        // either way.
        auto expected = WebSocketCloseCode::NotSet;
        closeCode->compare_exchange_strong(expected, code);
        AsyncContext read, write;
        std::shared_ptr<Net::WebSocketClient> s;
        {
            std::lock_guard lock(mutex);
            read = readContext;
            write = writeContext;
            s = socket;
        }
        // A context is empty until ConnectAsync has stored it, and the read loop empties its own
        // when it ends, hence the checks.
        if (read)
            read.Cancel();
        if (write)
            write.Cancel();
        // The close frame carries the normal closure whatever code was recorded.
        if (s && s->State() == Net::WebSocketState::Open)
            KeepUntilClosed(s, s->CloseAsync(static_cast<int>(WebSocketCloseCode::Normal), ""));
    }

    // The client stays alive until its close handshake has ended, whoever drops it first.
    static Task<> KeepUntilClosed(std::shared_ptr<Net::WebSocketClient> socket, Task<> closing)
    {
        // Nobody awaits this task, so a failed handshake ends here quietly.
        try
        {
            co_await closing;
        }
        catch (...)
        {
        }
        socket.reset();
    }

    // The parameters are taken by value so that the coroutine itself owns the State and the client
    // for as long as it runs.
    static Task<> WriteLoop(AsyncContext ctx, std::shared_ptr<State> self,
                            std::shared_ptr<Net::WebSocketClient> socket)
    {
        while (!ctx.IsCancelled())
        {
            if (auto message = self->writeQueue.TryDequeue())
            {
                try
                {
                    co_await socket->SendAsync(std::move(*message), Net::WebSocketMessageType::Binary, true,
                                               ctx.GetCancellationToken());
                }
                catch (...)
                {
                    // A failed send loses its message; the loop goes on.
                }
            }
            // Waits after an empty poll as well as after a send, so the loop does not spin. Of
            // three messages queued together, the last goes out at least 20 ms after the first.
            co_await Tasks::Delay(10);
        }
    }

    static Task<> ReadLoop(AsyncContext ctx, std::shared_ptr<State> self,
                           std::shared_ptr<Net::WebSocketClient> socket)
    {
        // The buffer takes one receive and the message collects them until EndOfMessage: 20000
        // bytes need at least three receives, each appending only its Count bytes.
        std::vector<uint8_t> buffer(8192);
        std::vector<uint8_t> message;
        message.reserve(8192);
        auto report = WebSocketCloseCode::NotSet;
        std::exception_ptr failure;
        try
        {
            while (socket->State() == Net::WebSocketState::Open && !ctx.IsCancelled())
            {
                message.clear();
                Net::WebSocketReceiveResult result;
                do
                {
                    result = co_await socket->ReceiveAsync(buffer, ctx.GetCancellationToken());
                    message.insert(message.end(), buffer.begin(),
                                   buffer.begin() + static_cast<std::ptrdiff_t>(result.Count));
                } while (!result.EndOfMessage && !ctx.IsCancelled());
                // Cancellation can leave the inner loop with half a message, which must not reach
                // the queue.
                if (ctx.IsCancelled())
                    break;
                if (result.MessageType != Net::WebSocketMessageType::Close)
                {
                    // Queued as a copy, so the message buffer keeps its capacity for the next
                    // round.
                    self->readQueue.Enqueue(message);
                }
                else
                {
                    co_await socket->CloseAsync(static_cast<int>(WebSocketCloseCode::Normal), "",
                                                ctx.GetCancellationToken());
                    // A close frame without a status counts as NoStatus, and a status outside the
                    // known codes as Undefined. The report is set only after CloseAsync has
                    // succeeded; if that throws, the handlers below decide.
                    int status = result.CloseStatus.value_or(static_cast<int>(WebSocketCloseCode::NoStatus));
                    report = IsKnownCloseCode(status) ? static_cast<WebSocketCloseCode>(status)
                                                      : WebSocketCloseCode::Undefined;
                }
            }
        }
        catch (const OperationCanceledException&)
        {
        }
        catch (const Net::WebSocketClientException& e)
        {
            // A peer that vanishes without a close frame is recorded as Away and not logged. Other
            // errors are logged and leave the report at NotSet.
            if (e.Error() == Net::WebSocketError::ConnectionClosedPrematurely)
                report = WebSocketCloseCode::Away;
            else
                failure = std::current_exception();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Engine::Debug::LogException(failure);
        // Must come before the lock, because Close takes the same non-recursive mutex, and before
        // the reset, because Close still needs the socket. It also cancels the write loop, which
        // does not watch the socket's state.
        self->Close(report);
        std::lock_guard lock(self->mutex);
        self->socket.reset();
        self->readContext = {};
    }
};

ThreadedWebSocket::ThreadedWebSocket(const std::string& url, Net::TlsOptions tls)
    : WebSocket(url), _state(std::make_shared<State>())
{
    _state->url = url;
    _state->tls = std::move(tls);
    _state->closeCode = _closeCode;
}

// Cancels both loops without waiting for them and aborts the socket, with no close handshake and
// no close code recorded.
ThreadedWebSocket::~ThreadedWebSocket()
{
    AsyncContext read, write;
    std::shared_ptr<Net::WebSocketClient> socket;
    {
        std::lock_guard lock(_state->mutex);
        read = _state->readContext;
        write = _state->writeContext;
        socket = _state->socket;
    }
    if (read)
        read.Cancel();
    if (write)
        write.Cancel();
    if (socket)
        socket->Abort();
}

bool ThreadedWebSocket::IsConnected() const
{
    return _state->IsConnected();
}

Task<> ThreadedWebSocket::ConnectAsync(AsyncContext ctx)
{
    // Keeps the State alive across the awaits; after the first one the coroutine no longer touches
    // the transport object.
    auto state = _state;
    std::exception_ptr failure;
    try
    {
        SetCloseCode(WebSocketCloseCode::NotSet);
        auto socket = std::make_shared<Net::WebSocketClient>(state->tls);
        {
            // Stored before connecting, so the destructor can abort a client that is still on its
            // way.
            std::lock_guard lock(state->mutex);
            state->socket = socket;
        }
        co_await socket->ConnectAsync(state->url, ctx.GetCancellationToken());
        while (!ctx.IsCancelled() && socket->State() == Net::WebSocketState::Connecting)
            co_await ctx.Yield();
        // Started even when ctx was cancelled meanwhile: they end at their first check.
        auto read =
            Async::RunInThread([state, socket](AsyncContext c) { return State::ReadLoop(c, state, socket); });
        {
            std::lock_guard lock(state->mutex);
            state->readContext = read;
        }
        auto write = Async::RunInThread([state, socket](AsyncContext c)
                                        { return State::WriteLoop(c, state, socket); });
        std::lock_guard lock(state->mutex);
        state->writeContext = write;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // Overwrites any code already there, unlike Close, so a failed connect ends as Abnormal.
        state->closeCode->store(WebSocketCloseCode::Abnormal);
        std::rethrow_exception(failure);
    }
}

void ThreadedWebSocket::Write(std::vector<uint8_t> buffer)
{
    if (!buffer.empty())
        _state->writeQueue.Enqueue(std::move(buffer));
}

std::optional<std::vector<uint8_t>> ThreadedWebSocket::TryRead()
{
    // The queue comes first, so messages received before the loop ended are still delivered.
    if (auto message = _state->readQueue.TryDequeue())
        return message;
    {
        // A loop cancelled before a worker picked it up never runs: its context then
        // completes without the loop's own ending.
        std::lock_guard lock(_state->mutex);
        // An empty context counts as ended, so calling this before ConnectAsync has started the
        // loops throws too.
        if (_state->readContext && !_state->readContext.IsCompleted())
            return std::nullopt;
    }
    // The read loop may have queued its last message just before it ended.
    if (auto message = _state->readQueue.TryDequeue())
        return message;
    throw WebSocketException();
}

void ThreadedWebSocket::Close(WebSocketCloseCode code)
{
    _state->Close(code);
}

} // namespace Zenvar
