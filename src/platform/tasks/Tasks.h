#pragma once

#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

#include <chrono>
#include <vector>

namespace Zenvar::Tasks
{

Task<> CompletedTask();
Task<> FromException(std::exception_ptr e);
Task<> FromCanceled();
template <class T> Task<T> FromResult(T value)
{
    TaskCompletionSource<T> tcs;
    tcs.TrySetResult(std::move(value));
    return tcs.GetTask();
}

// Completes after `milliseconds` on the current clock; ends as cancelled, at once,
// when the token is cancelled first. -1 waits for ever (until cancelled).
Task<> Delay(int milliseconds, CancellationToken token = {});

// Completes when every task has completed, whatever their outcome; it then carries
// the first failure (or the cancellation when none failed).
Task<> WhenAll(std::vector<Task<>> tasks);

// Completes with the first of the tasks to complete.
Task<Task<>> WhenAny(std::vector<Task<>> tasks);

// Gives up the thread once: the rest goes to the end of the current synchronisation
// context's queue (on the main thread, its next drain), or to the pool.
struct YieldAwaiter
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline YieldAwaiter Yield() { return {}; }

// Always posts the rest of the coroutine to the given context, even from it.
struct ScheduleOnAwaiter
{
    SynchronizationContext* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline ScheduleOnAwaiter ScheduleOn(SynchronizationContext& context) { return {&context}; }

// Moves the rest of the coroutine to a pool thread. If the token is cancelled before
// a pool thread picks it up, it resumes with TaskCanceledException instead.
struct ScheduleOnPoolAwaiter
{
    CancellationToken token;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const;
};
inline ScheduleOnPoolAwaiter ScheduleOnPool(CancellationToken token = {}) { return {std::move(token)}; }

} // namespace Zenvar::Tasks
