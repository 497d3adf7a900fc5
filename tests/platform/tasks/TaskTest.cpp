/*
 * Checks the task library: coroutines and their completion sources, the contexts and flow values
 * that follow them across suspensions, cancellation, timers, the asynchronous semaphore and the
 * thread pool. Most tests hold a task open with a completion source, a manual clock or a
 * semaphore, check that it is still pending, then release it and check the outcome. Where an
 * awaiter resumes on the pool, the test must wait for it before reading its state. The context,
 * the flow value and the clock are ambient state, so tests set them through scopes or put them
 * back at the end.
 */
#include "platform/tasks/AsyncSemaphore.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/Tasks.h"
#include "platform/tasks/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Zenvar;

namespace
{

// Runs at once up to the co_await and suspends there if source is pending. Taking the task by
// value keeps it alive in the coroutine frame. Failure or cancellation of source is rethrown at
// the co_await and becomes the outcome of the returned task.
Task<int> AddOneAfter(Task<int> source)
{
    int v = co_await source;
    co_return v + 1;
}

// The unreachable co_return is what makes this a coroutine. Without it the exception would reach
// the caller directly instead of being stored in the task.
Task<> Fail()
{
    throw ArgumentException("failed early");
    co_return;
}

// A flow value made current inside a coroutine must not leak to its caller.
Task<> EnterAndSuspend(std::shared_ptr<void> value, Task<> gate)
{
    co_await EnterFlow(value);
    co_await gate;
    // The coroutine may resume on another thread, so the value entered before the gate has to be
    // restored along with it.
    EXPECT_EQ(ExecutionFlow::Current(), value);
}

} // namespace

TEST(Task, ManyAwaitersSeeOneResult)
{
    TaskCompletionSource<int> source;
    std::vector<Task<int>> awaiters;
    for (int i = 0; i < 3; ++i)
        awaiters.push_back(AddOneAfter(source.GetTask()));
    for (auto& a : awaiters)
        EXPECT_FALSE(a.IsCompleted());
    source.SetResult(41);
    // Result blocks until the awaiter has resumed on the pool, so no separate wait is needed: 41
    // from the source gives 42 in each of the three.
    for (auto& a : awaiters)
        EXPECT_EQ(a.Result(), 42);
    EXPECT_THROW(source.SetResult(1), InvalidOperationException);
}

TEST(Task, FailuresAndCancellationsPropagateToAwaiters)
{
    auto failed = Fail();
    // No wait is needed, because the body runs to its throw before the call returns.
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_THROW(failed.Result(), ArgumentException);

    TaskCompletionSource<int> cancelled;
    auto awaiter = AddOneAfter(cancelled.GetTask());
    cancelled.TrySetCanceled();
    // This thread has no context and is no pool thread: the awaiter resumes on the pool.
    awaiter.Wait();
    // Wait returned normally although the task was cancelled; only Result turns the cancellation
    // into an exception.
    EXPECT_TRUE(awaiter.IsCanceled());
    EXPECT_THROW(awaiter.Result(), TaskCanceledException);
}

TEST(Task, AwaitersResumeThroughTheContextTheyAwaitedOn)
{
    MainThreadContext main;
    // The context has to be current before AddOneAfter is called, since the awaiter picks it up at
    // its co_await.
    SynchronizationContext::Scope scope(&main);
    TaskCompletionSource<int> source;
    auto awaiter = AddOneAfter(source.GetTask());
    std::thread completer([&] { source.SetResult(1); });
    // Joining proves that SetResult has returned, so the pending check below cannot pass merely
    // because the completer was late.
    completer.join();
    // Completed on another thread: the continuation waits for the context to run it.
    EXPECT_FALSE(awaiter.IsCompleted());
    EXPECT_EQ(main.Drain(), 1u);
    EXPECT_EQ(awaiter.Result(), 2);
}

TEST(Task, AFlowValueSetInsideACoroutineDoesNotLeakToItsCaller)
{
    ExecutionFlow::Scope outer(std::make_shared<int>(1));
    auto callerValue = ExecutionFlow::Current();
    TaskCompletionSource<> gate;
    auto inner = std::make_shared<int>(2);
    auto task = EnterAndSuspend(inner, gate.GetTask());
    // The coroutine is suspended at the gate with its own value entered, yet this thread must be
    // back on the caller's value.
    EXPECT_EQ(ExecutionFlow::Current(), callerValue);
    gate.TrySetResult();
    task.Wait();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(ExecutionFlow::Current(), callerValue);
}

TEST(Task, WhenAllAndWhenAny)
{
    TaskCompletionSource<> a, b;
    auto all = Tasks::WhenAll({a.GetTask(), b.GetTask()});
    auto any = Tasks::WhenAny({a.GetTask(), b.GetTask()});
    b.TrySetException(std::make_exception_ptr(ArgumentException("b")));
    EXPECT_TRUE(any.IsCompleted());
    // WhenAny yields the first task to finish, even a failed one, and does not fail itself.
    // WhenAll stays pending after that failure until every task has ended, and only then faults.
    EXPECT_TRUE(any.Result() == b.GetTask());
    EXPECT_FALSE(all.IsCompleted());
    a.TrySetResult();
    EXPECT_TRUE(all.IsFaulted());
    EXPECT_TRUE(Tasks::WhenAll({}).IsCompletedSuccessfully());
}

TEST(MainThreadContext, ADrainRunsOnlyWhatWasPostedBeforeIt)
{
    MainThreadContext main;
    std::vector<int> ran;
    main.Post([&] {
        ran.push_back(1);
        // Posted while the first drain is running, so it waits for the next one. The first drain
        // returns 2 and the second returns 1; otherwise a callback that keeps reposting itself
        // would hold a drain forever.
        main.Post([&] { ran.push_back(3); });
    });
    main.Post([&] { ran.push_back(2); });
    EXPECT_EQ(main.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(main.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadContext, AThrowingCallbackGoesToTheHandlerAndTheDrainGoesOn)
{
    MainThreadContext main;
    int after = 0;
    int errors = 0;
    main.Post([] { throw ArgumentException("x"); });
    main.Post([&] { ++after; });
    // Without interrupting the drain, the exception is passed to this handler, so the callback
    // posted after the throwing one still runs.
    main.Drain([&](std::exception_ptr) { ++errors; });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(after, 1);
}

TEST(Cancellation, CallbacksRunOnTheCancellingThreadAndRegistrationsCanBeRemoved)
{
    CancellationTokenSource source;
    auto token = source.Token();
    std::vector<int> ran;
    auto first = token.Register([&] { ran.push_back(1); });
    auto removed = token.Register([&] { ran.push_back(2); });
    auto last = token.Register([&] { ran.push_back(3); });
    removed.Dispose();
    EXPECT_EQ(token.RegisteredCallbackCount(), 2u);
    source.Cancel();
    // Callbacks run in reverse order of registration, and the disposed one is skipped. A second
    // Cancel runs nothing again.
    EXPECT_EQ(ran, (std::vector<int>{3, 1}));
    source.Cancel();
    EXPECT_EQ(ran.size(), 2u);
    // Registering on a cancelled token runs the callback at once.
    bool now = false;
    auto late = token.Register([&] { now = true; });
    EXPECT_TRUE(now);
    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
}

TEST(Delay, EndsOnTheManualClockOrAtOnceWhenCancelled)
{
    auto clock = std::make_shared<ManualClock>();
    // Delay takes its timers from the process-wide clock, so the manual one must be set before the
    // first Delay and reset at the end, or later tests would wait on a clock that nobody advances.
    Clock::Set(clock);
    CancellationTokenSource source;
    auto timed = Tasks::Delay(100);
    auto cancelled = Tasks::Delay(1000, source.Token());
    // 99 of 100 milliseconds must leave the delay pending; the next one completes it exactly at
    // its due time, with no real waiting.
    clock->AdvanceMilliseconds(99);
    EXPECT_FALSE(timed.IsCompleted());
    clock->AdvanceMilliseconds(1);
    EXPECT_TRUE(timed.IsCompletedSuccessfully());
    source.Cancel();
    EXPECT_TRUE(cancelled.IsCanceled());
    // Cancelling also removed the 1000 ms timer instead of leaving it to fire for a finished task.
    EXPECT_EQ(clock->PendingTimers(), 0u);
    EXPECT_TRUE(Tasks::Delay(0).IsCompletedSuccessfully());
    EXPECT_THROW(Tasks::Delay(-2), ArgumentOutOfRangeException);
    // A finished delay leaves no callback on the token.
    CancellationTokenSource longLived;
    auto done = Tasks::Delay(5, longLived.Token());
    clock->AdvanceMilliseconds(5);
    EXPECT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_EQ(longLived.Token().RegisteredCallbackCount(), 0u);
    Clock::Reset();
}

TEST(ManualClock, TimersFireInDueOrderWithNowAtTheirDueTime)
{
    ManualClock clock;
    std::vector<std::pair<int, int64_t>> fired;
    // Scheduled before the 10 ms timer to show that due time decides the order, not the order of
    // scheduling.
    clock.ScheduleTimer(std::chrono::milliseconds(30), [&] { fired.emplace_back(30, clock.Now().count()); });
    clock.ScheduleTimer(std::chrono::milliseconds(10), [&] { fired.emplace_back(10, clock.Now().count()); });
    auto cancelled = clock.ScheduleTimer(std::chrono::milliseconds(20), [&] { fired.emplace_back(20, 0); });
    clock.CancelTimer(cancelled);
    clock.AdvanceMilliseconds(50);
    ASSERT_EQ(fired.size(), 2u);
    // During a single advance of 50 ms, each callback sees Now at its own due time: 10 ms is
    // 10,000,000 ns. Only after the advance does Now read 50 ms.
    EXPECT_EQ(fired[0], (std::pair<int, int64_t>{10, 10'000'000}));
    EXPECT_EQ(fired[1], (std::pair<int, int64_t>{30, 30'000'000}));
    EXPECT_EQ(clock.Now(), std::chrono::milliseconds(50));
}

TEST(ConcurrencyAsyncSemaphore, WaitersAreServedInOrderAndCancelledOnesLeaveTheLine)
{
    AsyncSemaphore semaphore(1, 1);
    // Takes the only count, so the three waits that follow have to queue.
    EXPECT_TRUE(semaphore.WaitAsync().IsCompletedSuccessfully());
    CancellationTokenSource cancel;
    auto first = semaphore.WaitAsync();
    auto leaving = semaphore.WaitAsync(cancel.Token());
    auto third = semaphore.WaitAsync();
    cancel.Cancel();
    EXPECT_TRUE(leaving.IsCanceled());
    semaphore.Release();
    first.Wait();
    // The release went to the first waiter alone, without raising the count. The next one skips
    // the cancelled waiter and reaches the third.
    EXPECT_FALSE(third.IsCompleted());
    semaphore.Release();
    third.Wait();
    EXPECT_EQ(semaphore.CurrentCount(), 0);
    semaphore.Release();
    EXPECT_EQ(semaphore.CurrentCount(), 1);
    EXPECT_THROW(semaphore.Release(), InvalidOperationException); // over the maximum of 1 given below
}

TEST(ConcurrencyAsyncSemaphore, ManyThreadsReleaseAndWaitWithoutLosingCounts)
{
    AsyncSemaphore semaphore(0);
    std::vector<Task<>> waits;
    // All 400 waits are queued before any thread starts, and 8 threads releasing 50 times each
    // match them exactly. A lost release would leave WhenAll waiting, and a surplus one would show
    // in the final count.
    for (int i = 0; i < 400; ++i)
        waits.push_back(semaphore.WaitAsync());
    std::vector<std::thread> releasers;
    for (int t = 0; t < 8; ++t)
        releasers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                semaphore.Release();
        });
    for (auto& t : releasers)
        t.join();
    Tasks::WhenAll(waits).Wait();
    EXPECT_EQ(semaphore.CurrentCount(), 0);
}

TEST(ConcurrencyThreadPool, PoolWorkCapturesTheFlowAndScheduleOnPoolHonoursCancellation)
{
    auto value = std::make_shared<int>(7);
    std::atomic<bool> sawFlow{false};
    std::atomic<bool> done{false};
    {
        ExecutionFlow::Scope scope(value);
        // The flow must be captured when the work is queued, since the scope may already have
        // ended by the time a pool thread runs it.
        ThreadPool::Run([&] {
            sawFlow = ExecutionFlow::Current() == value && ThreadPool::IsPoolThread();
            // Set last, so that once the loop below sees it, sawFlow is final and the work no
            // longer uses the locals it captured by reference.
            done = true;
        });
    }
    while (!done)
        std::this_thread::yield();
    EXPECT_TRUE(sawFlow);

    CancellationTokenSource cancelled;
    cancelled.Cancel();
    // Token and flag are parameters because those are copied into the coroutine frame, while
    // captures would stay in the lambda object and could be gone at resumption.
    auto neverRuns = [](CancellationToken token, std::atomic<bool>* ran) -> Task<> {
        co_await Tasks::ScheduleOnPool(token);
        *ran = true;
    };
    std::atomic<bool> ran{false};
    auto task = neverRuns(cancelled.Token(), &ran);
    task.Wait();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(ran);
}
