/*
 * Checks how operations are started, scheduled, cancelled and reported, and how routines wait on
 * tasks. The harness supplies the frames and a manual clock, so main-thread work advances only
 * when a test steps it, while pool threads run on their own. Tests that need an operation's result
 * take its task before stepping, because a context that has ended no longer gives one. Handlers,
 * counters and the loaded state are static, so tests compare counters with values read at their
 * start.
 */
#include "core/Async.h"
#include "core/AsyncStats.h"
#include "core/WaitForTask.h"
#include "platform/engine/Time.h"
#include "core/AsyncQueue.h"
#include "core/AsyncStats.h"
#include "core/WaitForTask.h"
#include "platform/tasks/ThreadPool.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

class RequestError : public Exception
{
public:
    RequestError() : Exception("request failed") {}
};

// Adds nothing to its base; it exists so that a lookup by exact type can be told from one that
// accepts subtypes.
class SpecialRequestError : public RequestError
{
};

class AsyncRuntime : public ::testing::Test
{
protected:
    EngineHarness harness;
};

} // namespace

TEST_F(AsyncRuntime, RunReturnsBeforeTheBodyRunsAndRunsItOnTheMainThread)
{
    bool ran = false;
    bool onMain = false;
    auto ctx = Async::Run([&]() -> Task<> {
        ran = true;
        onMain = Async::IsMainThread() && AsyncContext::Current().IsRunningOnMainThread();
        co_return;
    });
    // Run only queues the body, so nothing has happened before the first frame.
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ctx.IsCompleted());
    harness.Step();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(ctx.IsCompleted());
}

TEST_F(AsyncRuntime, YieldWaitsForTheNextFrame)
{
    std::vector<int> frames;
    Async::Run([&](const AsyncContext& ctx) -> Task<> {
        frames.push_back(Engine::Time::FrameCount());
        co_await ctx.Yield();
        frames.push_back(Engine::Time::FrameCount());
        co_await ctx.Yield();
        frames.push_back(Engine::Time::FrameCount());
    });
    // Three frames are enough for the three entries: if the body starts in frame n, it records n,
    // n + 1 and n + 2.
    harness.Step(4);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[1] + 1);
}

TEST_F(AsyncRuntime, DelayRunsOnTheManualClockAndResumesOnTheMainThread)
{
    bool done = false;
    bool onMain = false;
    Async::Run([&](const AsyncContext& ctx) -> Task<> {
        co_await ctx.Delay(1000);
        done = true;
        onMain = Async::IsMainThread();
    });
    harness.Step();      // starts, schedules the delay at t+1000
    harness.Step(50, 19); // 950 ms
    EXPECT_FALSE(done);
    // 950 + 60 = 1010 ms, which passes the 1000 ms mark.
    harness.Step(1, 60);
    EXPECT_TRUE(done);
    EXPECT_TRUE(onMain);
}

TEST_F(AsyncRuntime, CancelledDelayEndsAtOnceAndTheOperationEndsSilently)
{
    bool after = false;
    bool caught = false;
    auto ctx = Async::Run([&](const AsyncContext& c) -> Task<> {
        try
        {
            co_await c.Delay(1000);
        }
        catch (const AsyncCancelException&)
        {
            caught = true;
        }
        if (caught)
            throw AsyncCancelException();
        after = true;
    });
    harness.Step(1, 100);
    ctx.Cancel();
    // One more millisecond leaves the clock far short of the delay's end, so it is the
    // cancellation that wakes the operation.
    harness.Step(1, 1);
    EXPECT_TRUE(caught);
    EXPECT_FALSE(after);
    EXPECT_TRUE(ctx.IsCompleted());
    // A context whose operation has ended returns an invalid task.
    EXPECT_TRUE(ctx.GetTask().IsValid() == false);
    EXPECT_EQ(harness.Log().Count(Engine::LogType::Exception), 0u);
    // The cancelled delay must also take its timer off the clock, not leave it to fire later.
    EXPECT_EQ(harness.Clock().PendingTimers(), 0u);
}

TEST_F(AsyncRuntime, UncaughtExceptionsGoToTheHandlerOfTheirExactType)
{
    int handled = 0;
    Async::SetUncaughtExceptionHandler<RequestError>([&](const RequestError&) { ++handled; });

    auto handledCtx = Async::Run([]() -> Task<> {
        throw RequestError();
        // Not reached, but it makes the lambda a coroutine. The exception then ends up in the task
        // instead of leaving the call itself.
        co_return;
    });
    // Taken before the step, while the operation still has a task to give.
    Task<> handledTask = handledCtx.GetTask();
    auto subtypeCtx = Async::Run([]() -> Task<> {
        throw SpecialRequestError();
        co_return;
    });
    Task<> subtypeTask = subtypeCtx.GetTask();
    harness.Step();

    EXPECT_EQ(handled, 1);
    // An exception taken by its handler counts as dealt with, so the task ends successfully.
    EXPECT_TRUE(handledTask.IsCompletedSuccessfully());
    // A handler for a base type is not used for its subtypes: logged, and the task fails.
    EXPECT_TRUE(subtypeTask.IsFaulted());
    EXPECT_EQ(harness.Log().Count(Engine::LogType::Exception), 1u);
    EXPECT_TRUE(harness.Log().Contains("SpecialRequestError"));

    // The handler table is static, so the entry is removed here. The next failure faults its task
    // and leaves the count at 1.
    Async::ClearUncaughtExceptionHandler<RequestError>();
    auto after = Async::Run([]() -> Task<> {
        throw RequestError();
        co_return;
    });
    Task<> afterTask = after.GetTask();
    harness.Step();
    EXPECT_TRUE(afterTask.IsFaulted());
    EXPECT_EQ(handled, 1);
}

TEST_F(AsyncRuntime, AwaitingAFailedOperationRaisesItsException)
{
    auto failing = Async::Run([](const AsyncContext& ctx) -> Task<> {
        // Puts the failure one frame later, so the second operation is already waiting when it
        // happens.
        co_await ctx.Yield();
        throw InvalidOperationException("boom");
    });
    std::string seen;
    Async::Run([&, failing]() -> Task<> {
        try
        {
            co_await failing;
        }
        catch (const InvalidOperationException& e)
        {
            seen = e.what();
        }
    });
    harness.Step(3);
    EXPECT_EQ(seen, "boom");
}

TEST_F(AsyncRuntime, ShortcutsWithoutACurrentContextFailWithNullReference)
{
    EXPECT_THROW(Async::Yield(), NullReferenceException);
    EXPECT_THROW(Async::Delay(1), NullReferenceException);
    EXPECT_THROW(Async::ThrowIfCancelled(), NullReferenceException);
}

TEST_F(AsyncRuntime, RunNextRenderFrameRunsAfterTheGivenRenderedFrames)
{
    int ranAt = -1;
    int start = Engine::Time::RenderedFrameCount();
    Async::RunNextRenderFrame([&] { ranAt = Engine::Time::RenderedFrameCount(); }, 1);
    harness.Step(3);
    // An argument of 1 lets one rendered frame pass before the call; 0, below, runs it within the
    // next step.
    EXPECT_EQ(ranAt, start + 1);

    bool zero = false;
    Async::RunNextRenderFrame([&] { zero = true; }, 0);
    harness.Step();
    EXPECT_TRUE(zero);

    bool cancelled = false;
    auto ctx = Async::RunNextRenderFrame([&] { cancelled = true; }, 3);
    harness.Step();
    // Only one of the three frames has passed, so the call is still pending and is dropped.
    ctx.Cancel();
    harness.Step(5);
    EXPECT_FALSE(cancelled);
}

TEST_F(AsyncRuntime, RunOnMainThreadIsInlineOnTheMainThreadAndPostedFromWorkers)
{
    bool inlineRan = false;
    Async::RunOnMainThread([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> posted{false};
    std::atomic<bool> onMain{false};
    std::thread worker([&] { Async::RunOnMainThread<int>([&](int v) { posted = v == 7; onMain = Async::IsMainThread(); }, 7); });
    // After the join the call has been posted for certain, yet it has not run, because posted work
    // waits for the main thread's next step.
    worker.join();
    EXPECT_FALSE(posted);
    harness.Step();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(onMain);
}

TEST_F(AsyncRuntime, QueueConcurrencyFollowsTheProcessorCount)
{
    struct Case
    {
        int processors;
        int expected;
    };
    // The expected values match processors minus 2, kept between 2 and 8: 3 gives 1 and is raised
    // to 2, 8 gives 6, and 12 gives 10 and is lowered to 8.
    for (auto c : {Case{1, 2}, Case{3, 2}, Case{4, 2}, Case{8, 6}, Case{10, 8}, Case{12, 8}, Case{64, 8}})
        EXPECT_EQ(Async::FunctionQueueConcurrencyFor(c.processors), c.expected) << c.processors;
    EXPECT_EQ(Async::QueueConcurrency(),
              Async::FunctionQueueConcurrencyFor(static_cast<int>(std::thread::hardware_concurrency())));
}

TEST_F(AsyncRuntime, ASecondLoadChangesNothing)
{
    // The addresses are kept because a Load that rebuilt these objects would leave earlier holders
    // pointing at the old ones.
    auto* context = Async::MainThreadSynchronizationContext();
    auto* queue = &Async::SharedFunctionQueue();
    Async::Load();
    EXPECT_EQ(Async::MainThreadSynchronizationContext(), context);
    EXPECT_EQ(&Async::SharedFunctionQueue(), queue);
}

TEST_F(AsyncRuntime, CurrentContextFlowsThroughAwaitsAndNeverLeaksToTheCaller)
{
    AsyncContext outer, seenInChild, seenAfterChild, nested, seenAfterNested;
    // The lambda has no captures and takes what it needs as parameters, which are copied into the
    // coroutine frame and outlast its suspension.
    auto child = [](AsyncContext expected, AsyncContext* seen) -> Task<> {
        // The context is read after a yield, so it must be restored when the child resumes, not
        // just inherited when it is called.
        co_await AsyncContext::Current().Yield();
        *seen = AsyncContext::Current();
        EXPECT_TRUE(*seen == expected);
    };
    outer = Async::Run([&]() -> Task<> {
        auto self = AsyncContext::Current();
        co_await child(self, &seenInChild);
        seenAfterChild = AsyncContext::Current();
        // Starting an operation inside another must leave the caller's current context as it was,
        // which the next line records.
        nested = Async::Run([]() -> Task<> { co_return; });
        seenAfterNested = AsyncContext::Current();
        co_await nested;
    });
    harness.Step(5);
    EXPECT_TRUE(seenInChild == seenAfterChild);
    EXPECT_TRUE(bool(seenAfterChild));
    EXPECT_FALSE(nested == seenAfterNested);
    EXPECT_TRUE(seenAfterNested == seenAfterChild);
    // Outside every operation there is no current context.
    EXPECT_FALSE(bool(AsyncContext::Current()));
}

TEST_F(AsyncRuntime, InterleavedOperationsEachSeeTheirOwnContext)
{
    std::vector<std::pair<int, int>> seen; // (operation's own id, current id after each await)
    auto body = [&](const AsyncContext& ctx) -> Task<> {
        for (int i = 0; i < 3; ++i)
        {
            co_await ctx.Yield();
            seen.emplace_back(ctx.Id(), AsyncContext::Current().Id());
        }
    };
    // Both operations yield three times in the same frames, so their resumptions alternate. That
    // gives 2 x 3 = 6 pairs, in which the two ids must match.
    Async::Run(body);
    Async::Run(body);
    harness.Step(5);
    ASSERT_EQ(seen.size(), 6u);
    for (auto& [own, current] : seen)
        EXPECT_EQ(own, current);
}

TEST_F(AsyncRuntime, SwitchingThreadsKeepsTheContext)
{
    std::atomic<bool> onWorker{false};
    bool backOnMain = false;
    AsyncContext ctx = Async::Run([&](const AsyncContext& c) -> Task<> {
        co_await c.SwitchToWorkerThread();
        // Checked on each side of the switch, because a context kept per thread would be lost on
        // the worker.
        onWorker = !Async::IsMainThread() && AsyncContext::Current() == c;
        co_await c.SwitchToMainThread();
        backOnMain = Async::IsMainThread() && AsyncContext::Current() == c;
    });
    ASSERT_TRUE(harness.RunUntilComplete(ctx));
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(backOnMain);
}

TEST_F(AsyncRuntime, RunInThreadRunsOnAPoolThread)
{
    std::atomic<bool> offMain{false};
    auto ctx = Async::RunInThread([&]() -> Task<> {
        offMain = !Async::IsMainThread() && AsyncContext::Current().IsRunningOnWorkerThread();
        co_return;
    });
    // Blocks the main thread until the operation ends. No frame is stepped, so the body cannot
    // depend on the main thread.
    ctx.Join();
    EXPECT_TRUE(offMain);
}

TEST_F(AsyncRuntime, RunInThreadCancelledBeforeAPoolThreadTakesItNeverRuns)
{
    // Every pool thread is held, so the operation's start waits in the pool's queue.
    const int threads = ThreadPool::ThreadCount();
    std::atomic<int> held{0};
    std::promise<void> release;
    // A shared future can be copied into every blocking callback, so one promise releases them
    // all.
    std::shared_future<void> gate = release.get_future().share();
    for (int i = 0; i < threads; ++i)
        ThreadPool::Post([&held, gate] {
            ++held;
            gate.wait();
        });
    // Every pool thread must be blocked before the operation is started. A free one could take it
    // before Cancel is called.
    while (held.load() < threads)
        std::this_thread::yield();

    std::atomic<bool> ran{false};
    auto ctx = Async::RunInThread([&]() -> Task<> {
        ran = true;
        co_return;
    });
    ctx.Cancel();
    // Fetched while the operation is still queued. Once the threads are released, its start finds
    // the cancellation and the task ends as cancelled without running the body.
    auto task = ctx.GetTask();
    release.set_value();
    task.Wait();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(AsyncRuntime, SchedulerIsTheMainContextWhileLoadedAndRunFailsAfterUnload)
{
    EXPECT_NE(Async::MainThreadSScheduler(), nullptr);
    EXPECT_EQ(Async::MainThreadSScheduler(), Async::MainThreadSynchronizationContext());

    auto dispatcher = Async::Unload();
    // Unload may return an invalid task, which cannot be waited on.
    if (dispatcher.IsValid())
        dispatcher.Wait();
    EXPECT_EQ(Async::MainThreadSScheduler(), nullptr);
    bool ran = false;
    // With no scheduler, Run throws to its caller at once. The later steps confirm that the body
    // was not queued either.
    EXPECT_THROW(Async::Run([&]() -> Task<> {
                     ran = true;
                     co_return;
                 }),
                 ArgumentNullException);
    harness.Step(2);
    EXPECT_FALSE(ran);
    // Loaded again, it records afresh and runs operations as before.
    Async::Load();
    EXPECT_NE(Async::MainThreadSScheduler(), nullptr);
    auto ctx = Async::Run([&]() -> Task<> {
        ran = true;
        co_return;
    });
    harness.Step();
    EXPECT_TRUE(ran);
}

TEST_F(AsyncRuntime, OperationsThatThrowAreLoggedOnceWithTheirType)
{
    auto ctx = Async::Run([]() -> Task<> {
        throw ArgumentException("bad argument");
        co_return;
    });
    harness.Step();
    // The entry joins the exception's type and message, so a log line can be traced without the
    // exception object.
    EXPECT_TRUE(harness.Log().Contains("ArgumentException: bad argument"));
    EXPECT_EQ(harness.Log().Count(Engine::LogType::Exception), 1u);
}

TEST_F(AsyncRuntime, CountersFollowContextsAndCancellations)
{
    int contexts = AsyncStats::ContextCount.Value();
    int cancels = AsyncStats::CancelCount.Value();
    // The operation does not watch its context, so it is still running after Cancel.
    TaskCompletionSource<> release;
    // The source is captured by copy and shares its state with the one outside, so completing that
    // one ends the operation.
    auto ctx = Async::Run([release]() -> Task<> { co_await release.GetTask(); });
    EXPECT_EQ(AsyncStats::ContextCount.Value(), contexts + 1);
    harness.Step();
    ctx.Cancel();
    EXPECT_EQ(AsyncStats::CancelCount.Value(), cancels + 1);
    // The same value is published as a profiler counter, read by category and name.
    EXPECT_EQ(Engine::ProfilerCounterValue::Read("Async", "Async Cancel"), cancels + 1);
    release.TrySetResult();
    harness.Step();
    EXPECT_TRUE(ctx.IsCompleted());
    // Both counters return to their starting values: they count operations that are still running,
    // and cancelled ones among them, not totals over time.
    EXPECT_EQ(AsyncStats::ContextCount.Value(), contexts);
    EXPECT_EQ(AsyncStats::CancelCount.Value(), cancels);
}

TEST_F(AsyncRuntime, RoutinesResumeOncePerFrame)
{
    std::vector<int> frames;
    auto routine = [](std::vector<int>* out) -> Engine::Routine {
        for (int i = 0; i < 3; ++i)
        {
            out->push_back(Engine::Time::FrameCount());
            // Yielding null pauses the routine until the next frame.
            co_yield nullptr;
        }
    };
    auto handle = Async::StartCoroutine(routine(&frames));
    harness.Step(5);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2] - frames[1], 1);
    // The third yield needs a fourth frame to run off the end, which the five steps cover.
    EXPECT_TRUE(handle->IsDone());
    // Stopping a null handle is accepted.
    Async::StopCoroutine(nullptr);
}

TEST_F(AsyncRuntime, RoutinesWaitForTasksAndForDone)
{
    TaskCompletionSource<int> source;
    WaitForTaskOf<int> waitTask(source.GetTask());
    WaitForDone waitDone;
    std::vector<std::string> steps;
    auto routine = [](WaitForTaskOf<int>* t, WaitForDone* d, std::vector<std::string>* out) -> Engine::Routine {
        co_yield *t;
        out->push_back(t->IsSuccessful() ? "task " + std::to_string(t->Result()) : "task failed");
        co_yield *d;
        out->push_back("done");
    };
    Async::StartCoroutine(routine(&waitTask, &waitDone, &steps));
    harness.Step(3);
    // The routine is stuck at its first wait, as the source has no result yet.
    EXPECT_TRUE(steps.empty());
    source.SetResult(5);
    // Steps until the result shows, so the test does not fix how many frames the wait needs to
    // notice it.
    harness.StepUntil([&] { return !steps.empty(); });
    EXPECT_EQ(steps, std::vector<std::string>{"task 5"});
    harness.Step(2);
    // The second wait has no task behind it; it lasts until this flag is set, however many frames
    // pass.
    waitDone.SetIsDone(true);
    harness.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"task 5", "done"}));

    TaskCompletionSource<> failing;
    WaitForTask failed(failing.GetTask());
    failing.TrySetException(std::make_exception_ptr(ArgumentException("no")));
    // No routine yields this wait; its state is polled directly. It must stop waiting on failure
    // too, or a routine would hang, and it keeps the exception for the caller.
    harness.StepUntil([&] { return !failed.KeepWaiting() && failed.Exception(); });
    EXPECT_FALSE(failed.IsSuccessful());
    EXPECT_TRUE(failed.Exception() != nullptr);
}
