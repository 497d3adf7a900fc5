/*
 * Builds finished, timed and combined tasks on TaskCompletionSource, and implements the awaiters
 * that move a coroutine to another queue. Delay lets a timer and a cancellation callback compete
 * for one source, and the first to complete it wins. WhenAll and WhenAny are plain functions that
 * attach callbacks to their inputs; those callbacks run on whichever thread completes an input, or
 * inline when it had already completed.
 */
#include "platform/tasks/Tasks.h"

#include "platform/tasks/Clock.h"
#include "platform/tasks/ThreadPool.h"

#include <atomic>

namespace Zenvar::Tasks
{

Task<> CompletedTask()
{
    // One completed state is shared by all callers. It never changes again and refuses
    // continuations, so sharing it accumulates nothing.
    static const Task<> s_completed = [] {
        TaskCompletionSource<> tcs;
        tcs.TrySetResult();
        return tcs.GetTask();
    }();
    return s_completed;
}

Task<> FromException(std::exception_ptr e)
{
    TaskCompletionSource<> tcs;
    tcs.TrySetException(std::move(e));
    return tcs.GetTask();
}

Task<> FromCanceled()
{
    TaskCompletionSource<> tcs;
    tcs.TrySetCanceled();
    return tcs.GetTask();
}

namespace
{
struct DelayState
{
    TaskCompletionSource<> tcs;
    std::shared_ptr<IClock> clock;
    std::mutex mutex;
    uint64_t timer = 0;
    CancellationRegistration registration;
};
} // namespace

Task<> Delay(int milliseconds, CancellationToken token)
{
    if (milliseconds < -1)
        throw ArgumentOutOfRangeException("The value needs to be either -1 (signifying an infinite timeout), 0 or a "
                                          "positive integer. (Parameter 'millisecondsDelay')");
    // Tested before the zero case, so a cancelled token gives a cancelled task even for a delay of
    // 0. The range check above throws straight at the call, not through the task.
    if (token.IsCancellationRequested())
        return FromCanceled();
    if (milliseconds == 0)
        return CompletedTask();

    auto state = std::make_shared<DelayState>();
    state->clock = Clock::Current();
    auto task = state->tcs.GetTask();
    // Held until both callbacks are set up: a timer firing early on another thread waits for this
    // lock before it disposes the registration, and so finds it assigned.
    std::lock_guard lock(state->mutex);
    if (milliseconds > 0)
    {
        // The due time is absolute on the captured clock: with Now() at 2 s, a delay of 250 ms is
        // due at 2.25 s. Cancelling later uses that same clock, even if the current one has been
        // replaced.
        auto due = state->clock->Now() + std::chrono::milliseconds(milliseconds);
        state->timer = state->clock->ScheduleTimer(due, [state] {
            if (state->tcs.TrySetResult())
            {
                // The delay is over: its cancellation callback must not linger on the token.
                std::lock_guard l(state->mutex);
                state->registration.Dispose();
            }
        });
    }
    // Comes after scheduling so that the cancellation callback sees the timer id; an id of 0 means
    // no timer was set.
    if (token.CanBeCanceled())
    {
        state->registration = token.Register([weak = std::weak_ptr<DelayState>(state)] {
            if (auto s = weak.lock())
            {
                if (s->timer)
                    s->clock->CancelTimer(s->timer);
                s->tcs.TrySetCanceled();
            }
        });
    }
    return task;
}

Task<> WhenAll(std::vector<Task<>> tasks)
{
    if (tasks.empty())
        return CompletedTask();
    // Continuations hold the tasks' states only weakly, so that a task that never
    // completes does not keep the others alive through a cycle.
    struct State
    {
        TaskCompletionSource<> tcs;
        std::atomic<size_t> remaining;
        std::mutex mutex;
        std::exception_ptr fault;
        std::exception_ptr canceled;
    };
    auto state = std::make_shared<State>();
    // Set to the full count before attaching anything. With three tasks of which the first is
    // already done, its inline finish takes 3 to 2 and cannot complete the result early.
    state->remaining = tasks.size();
    auto result = state->tcs.GetTask();
    for (auto& t : tasks)
    {
        std::weak_ptr<Detail::TaskStateBase> weak = t.StateHandle();
        auto finish = [state, weak] {
            if (auto s = weak.lock())
            {
                std::lock_guard lock(state->mutex);
                // Keeps the first fault and the first cancellation in order of completion, not in
                // list order.
                if (s->Status() == TaskStatus::Faulted && !state->fault)
                    state->fault = s->Exception();
                else if (s->Status() == TaskStatus::Canceled && !state->canceled)
                    state->canceled = s->Exception();
            }
            // fetch_sub returns the count before the subtraction, so 1 marks the last task to
            // finish, and that call alone publishes the outcome.
            if (state->remaining.fetch_sub(1) != 1)
                return;
            std::exception_ptr fault, canceled;
            {
                std::lock_guard lock(state->mutex);
                fault = state->fault;
                canceled = state->canceled;
            }
            // A fault outranks a cancellation even when the cancellation came first.
            if (fault)
                state->tcs.TrySetException(fault);
            else if (canceled)
                state->tcs.TrySetCanceled(canceled);
            else
                state->tcs.TrySetResult();
        };
        // A refused continuation means the task had already completed, so finish runs here and the
        // task is still counted exactly once.
        if (!t.StateHandle()->AddContinuation(Detail::Continuation{{}, nullptr, finish}))
            finish();
    }
    return result;
}

Task<Task<>> WhenAny(std::vector<Task<>> tasks)
{
    if (tasks.empty())
        throw ArgumentException("The tasks argument contains no tasks.");
    auto tcs = std::make_shared<TaskCompletionSource<Task<>>>();
    auto result = tcs->GetTask();
    for (auto& t : tasks)
    {
        std::weak_ptr<Detail::TaskStateBase> weak = t.StateHandle();
        // Later finishers also get here, but the source accepts only the first result. The winner
        // is handed over as a task, so its failure shows only when that inner task is awaited or
        // read.
        auto done = [tcs, weak] {
            if (auto s = weak.lock())
                tcs->TrySetResult(Task<>(s));
        };
        if (!t.StateHandle()->AddContinuation(Detail::Continuation{{}, nullptr, done}))
        {
            // An already completed task settles the result, so the remaining tasks need no
            // continuation.
            done();
            break;
        }
    }
    return result;
}

// The coroutine may resume on another thread before the post returns, so the lambda copies the
// handle and nothing in the frame is touched afterwards.
void YieldAwaiter::await_suspend(std::coroutine_handle<> h) const
{
    if (auto* context = SynchronizationContext::Current())
        context->Post([h] { h.resume(); });
    else
        ThreadPool::Post([h] { h.resume(); });
}

void ScheduleOnAwaiter::await_suspend(std::coroutine_handle<> h) const
{
    context->Post([h] { h.resume(); });
}

void ScheduleOnPoolAwaiter::await_suspend(std::coroutine_handle<> h) const
{
    ThreadPool::Post([h] { h.resume(); });
}

void ScheduleOnPoolAwaiter::await_resume() const
{
    // Runs after the move to the pool, so a cancellation that came while the handle was queued is
    // thrown inside the coroutine, at its co_await.
    if (token.IsCancellationRequested())
        throw TaskCanceledException();
}

} // namespace Zenvar::Tasks
