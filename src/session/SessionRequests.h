/*
 * Wraps a built table in a client request, writes it to the session's socket and, in the two-way
 * form, waits for the answer with the same id. Both coroutines first await CheckConnection, so a
 * send made during a start is held until that start has settled. An answer comes back as a typed
 * signal from the session's dispatch loop; listeners put it into a shared Exchange, which the
 * waiting coroutine polls once per yield. The Session members at the end forward to these
 * coroutines, and Send runs the one-way form on a worker.
 */
#pragma once

// The session's typed sends. A manager includes this header together with the
// generated header of its own service (for the tables it builds and reads); the
// routes that tell which service carries a request type are declarations only,
// so nothing here pulls in another service's schema.

#include "core/Async.h"
#include "platform/engine/Debug.h"
#include "session/ClientContentExtensions.h"
#include "session/RequestErrorException.h"
#include "session/Session.h"
#include "session/WebSocketExceptions.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace Zenvar
{

namespace SessionRequests
{

// The state of one request and its reply.
template <class TOut> struct Exchange
{
    std::string id;
    std::shared_ptr<const TOut> reply;
    // Kept apart from the reply pointer, so that a matching reply with null content still ends the
    // wait.
    bool arrived = false;
    std::shared_ptr<const fbs::networking::ErrorResponse> error;
};

// Removes a request's two listeners however the request ends.
template <class TOut> struct ExchangeListeners
{
    SignalDelegate<ServerMessage<TOut>> reply;
    SignalDelegate<ServerMessage<fbs::networking::ErrorResponse>> error;
    ExchangeListeners(SignalDelegate<ServerMessage<TOut>> r,
                      SignalDelegate<ServerMessage<fbs::networking::ErrorResponse>> e)
        : reply(std::move(r)), error(std::move(e))
    {
        Signal<ServerMessage<TOut>>::AddListener(reply);
        Signal<ServerMessage<fbs::networking::ErrorResponse>>::AddListener(error);
    }
    ~ExchangeListeners()
    {
        Signal<ServerMessage<TOut>>::RemoveListener(reply);
        Signal<ServerMessage<fbs::networking::ErrorResponse>>::RemoveListener(error);
    }
    // A copy's destructor would remove the listeners while the original is still waiting for its
    // answer.
    ExchangeListeners(const ExchangeListeners&) = delete;
    ExchangeListeners& operator=(const ExchangeListeners&) = delete;
};

template <class TIn>
ClientRequest MakeRequest(FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset,
                          std::optional<Session::ClientServiceType> envelope)
{
    // Without an explicit service, the other overload picks the route from the request type.
    if (envelope)
        return ClientContentExtensions::ToClientRequest(offset, *envelope, std::move(fbb));
    return ClientContentExtensions::ToClientRequest(offset, std::move(fbb));
}

// Listeners and polling loop both run on the main thread, taking turns at each yield, which is why
// the Exchange has no lock.
template <class TIn, class TOut>
Task<std::shared_ptr<const TOut>> RequestAsync(Session* self, AsyncContext ctx, FlatBufferBuilderPtr fbb,
                                               flatbuffers::Offset<TIn> offset,
                                               std::optional<Session::ClientServiceType> envelope)
{
    const bool connected = co_await self->CheckConnection(ctx);
    if (!connected)
    {
        Engine::Debug::Log("Session: AsyncCancelException");
        throw AsyncCancelException();
    }
    // A stop while the request waits ends the wait: no later session will answer it.
    const uint64_t run = self->RunNumber();
    // The handlers fill these and the code after the try block throws, when the listeners are
    // already removed. The first keeps the original exception and its type, the second only a
    // message text.
    std::exception_ptr passOn;
    std::optional<std::string> wrapped;
    std::shared_ptr<const TOut> result;
    try
    {
        auto request = MakeRequest<TIn>(std::move(fbb), offset, envelope);
        auto exchange = std::make_shared<Exchange<TOut>>();
        exchange->id = request.Id;
        // Registered before the write, so that no answer can be raised unheard. The lambdas share
        // ownership of the exchange and hold no reference into the coroutine.
        ExchangeListeners<TOut> listeners(
            [exchange](const ServerMessage<TOut>& message)
            {
                // The signal is raised for every message of this type, including replies to other
                // requests, so the id decides. A second match is ignored.
                if (!exchange->arrived && message.Id == exchange->id)
                {
                    exchange->reply = message.Content;
                    exchange->arrived = true;
                }
            },
            [exchange](const ServerMessage<fbs::networking::ErrorResponse>& message)
            {
                if (!exchange->error && message.Id == exchange->id)
                    exchange->error = message.Content;
            });
        // The local pointer keeps the socket alive through the write, even if the session drops
        // its own.
        auto socket = self->Socket();
        if (!socket)
            throw WebSocketNotConnectedException();
        socket->Write(std::move(request.Payload));
        for (;;)
        {
            // Checked first, so a reply that came in the same round as an error or a stop is still
            // returned.
            if (exchange->arrived)
                break;
            if (exchange->error)
                throw RequestErrorException::For<TIn>(exchange->error);
            // The count also catches a stop followed by a new start between two rounds: with run
            // at 3, RunNumber is then 4 although the state is no longer Stopped.
            if (self->RunNumber() != run || self->State() == SessionState::Stopped)
                throw AsyncCancelException();
            co_await ctx.Yield();
        }
        result = exchange->reply;
    }
    catch (const RequestErrorException&)
    {
        passOn = std::current_exception();
    }
    catch (const OperationCanceledException&)
    {
        passOn = std::current_exception();
    }
    catch (const std::exception& e)
    {
        // This handler must stay last: placed earlier, it would reduce error replies and
        // cancellations to plain text and callers could not tell them apart.
        wrapped = e.what();
    }
    if (passOn)
        std::rethrow_exception(passOn);
    if (wrapped)
        throw WebSocketException(*wrapped);
    co_return result;
}

template <class TIn>
Task<> OneWayAsync(Session* self, AsyncContext ctx, FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset,
                   std::optional<Session::ClientServiceType> envelope)
{
    const bool connected = co_await self->CheckConnection(ctx);
    if (!connected)
        co_return;
    auto request = MakeRequest<TIn>(std::move(fbb), offset, envelope);
    if (auto socket = self->Socket())
        socket->Write(std::move(request.Payload));
}

} // namespace SessionRequests

template <class TIn, class TOut>
Task<std::shared_ptr<const TOut>> Session::SendAsync(AsyncContext ctx, FlatBufferBuilderPtr fbb,
                                                     flatbuffers::Offset<TIn> offset,
                                                     std::optional<ClientServiceType> envelope)
{
    return SessionRequests::RequestAsync<TIn, TOut>(this, std::move(ctx), std::move(fbb), offset, envelope);
}

template <class TIn>
Task<> Session::SendAsync(AsyncContext ctx, FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset,
                          std::optional<ClientServiceType> envelope)
{
    return SessionRequests::OneWayAsync<TIn>(this, std::move(ctx), std::move(fbb), offset, envelope);
}

template <class TIn>
void Session::Send(FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset, bool wait,
                   std::optional<ClientServiceType> envelope)
{
    if (State() == SessionState::Stopped || !Socket())
        return;
    // The lambda's captures are const, so the builder sits in a shared holder from which it can
    // still be moved. That works for a single run only.
    auto builder = std::make_shared<FlatBufferBuilderPtr>(std::move(fbb));
    auto ctx = Async::RunInThread(
        [this, builder, offset, envelope](const AsyncContext& c)
        { return SessionRequests::OneWayAsync<TIn>(this, c, std::move(*builder), offset, envelope); });
    // Off the main thread, a waiting caller joins even during a start, and so blocks until the
    // start has settled and the message is written or dropped.
    if (wait && !(Async::IsMainThread() && State() == SessionState::Starting))
        ctx.Join();
}

} // namespace Zenvar
