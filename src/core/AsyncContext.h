#pragma once

#include "core/AsyncCancelException.h"
#include "core/AsyncPriority.h"
#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

#include <functional>
#include <memory>
#include <vector>

namespace Zenvar
{

class AsyncContext;
struct SwitchToMainThreadAwaiter;
struct SwitchToWorkerThreadAwaiter;

namespace Detail
{
struct AsyncContextState;
}

// The handle of one asynchronous operation: its id, cancellation source and task.
// It is the current context of all code that runs as part of the operation, on
// whatever thread, and is passed by value as the first parameter of every …Async
// method. A default-constructed handle is null; using it fails with a null reference.
class AsyncContext
{
public:
    AsyncContext() = default;

    // The current context of the calling flow, or null.
    static AsyncContext Current();

    explicit operator bool() const noexcept { return static_cast<bool>(_state); }
    bool operator==(const AsyncContext& other) const noexcept { return _state == other._state; }

    int Id() const;
    bool IsCompleted() const;
    bool IsCancelled() const;
    CancellationToken GetCancellationToken() const;
    bool IsRunningOnMainThread() const;
    bool IsRunningOnWorkerThread() const;

    // A request: the operation stops at its next check.
    void Cancel() const;
    // Cancels the context, if any, and nulls the caller's variable.
    static void Cancel(AsyncContext& context);
    Task<> CancelAsync() const;

    void ThrowIfCancelled() const;

    Task<> Delay(int milliseconds) const;
    Task<> Yield() const;
    Task<> WaitForRenderFrames(int frames) const;
    // Waits for the task (its outcome is not passed on) or for this context's cancellation.
    Task<> Wait(Task<> task) const;
    Task<> Wait(std::vector<Task<>> tasks) const;
    // Waits, from the current operation, for another operation to end.
    static Task<> Wait(AsyncContext context);

    // Blocks the calling thread until the operation ends or this context is cancelled.
    void Join() const;

    // Awaiting a context awaits its operation; an unhandled failure is raised there.
    Detail::TaskAwaiter<void> operator co_await() const;

    // Runs `f` on the shared function queue when a worker is free; must be called inside an operation.
    static Task<> RunQueuedAsync(std::function<Task<>()> f, AsyncPriority priority);

    SwitchToMainThreadAwaiter SwitchToMainThread() const;
    SwitchToWorkerThreadAwaiter SwitchToWorkerThread() const;

    // For the runtime: a context for an operation function, not yet started.
    using Invoker = std::function<Task<>(const AsyncContext&)>;
    static AsyncContext Create(Invoker invoker);
    void StartOnMainThread(SynchronizationContext* mainContext) const;
    void StartInThread() const;
    // The operation's task; invalid before the start and after disposal.
    Task<> GetTask() const;
    const std::shared_ptr<Detail::AsyncContextState>& State() const noexcept { return _state; }
    static AsyncContext FromState(std::shared_ptr<Detail::AsyncContextState> state)
    {
        return AsyncContext(std::move(state));
    }

private:
    explicit AsyncContext(std::shared_ptr<Detail::AsyncContextState> state) : _state(std::move(state)) {}
    const Detail::AsyncContextState& S() const;
    void Dispose() const;
    static Task<> RunTaskAsync(AsyncContext self, SynchronizationContext* mainContext);

    std::shared_ptr<Detail::AsyncContextState> _state;
};

} // namespace Zenvar
