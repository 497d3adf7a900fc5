/*
 * Checks what an operation's context does while the operation runs, waits, is cancelled and after
 * it has ended. Each test starts operations with Async::Run and steps the harness frame by frame,
 * since nothing in them advances by itself. Long delays stand for work that does not finish on its
 * own, and task completion sources let a test decide when a wait ends.
 */
#include "core/Async.h"
#include "core/AsyncStats.h"
#include "platform/engine/Time.h"
#include "platform/tasks/Tasks.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{
class AsyncContextTest : public ::testing::Test
{
protected:
    EngineHarness harness;
};
} // namespace

TEST_F(AsyncContextTest, IdsGrowByOnePerContext)
{
    auto a = Async::Run([]() -> Task<> { co_return; });
    // Both ids are taken before any frame runs, so they are given out by Run and not when the body
    // starts.
    auto b = Async::Run([]() -> Task<> { co_return; });
    EXPECT_GE(a.Id(), 1);
    EXPECT_EQ(b.Id(), a.Id() + 1);
    harness.Step();
}

TEST_F(AsyncContextTest, CancelAfterTheOperationEndedDoesNothing)
{
    auto ctx = Async::Run([]() -> Task<> { co_return; });
    harness.Step();
    ASSERT_TRUE(ctx.IsCompleted());
    // Read after the operation has ended, so an unchanged value shows that the late Cancel was not
    // counted.
    int cancels = AsyncStats::CancelCount.Value();
    ctx.Cancel();
    EXPECT_FALSE(ctx.IsCancelled());
    EXPECT_EQ(AsyncStats::CancelCount.Value(), cancels);
    EXPECT_FALSE(ctx.GetCancellationToken().CanBeCanceled());
}

TEST_F(AsyncContextTest, WaitOnAFailedTaskCompletesNormally)
{
    bool completed = false;
    TaskCompletionSource<> failing;
    Async::Run([&](const AsyncContext& ctx) -> Task<> {
        // Wait reports that the task ended, not how. If it raised the task's exception, the next
        // line would not run.
        co_await ctx.Wait(failing.GetTask());
        completed = true;
    });
    harness.Step();
    failing.TrySetException(std::make_exception_ptr(InvalidOperationException("failed")));
    harness.Step();
    EXPECT_TRUE(completed);
}

TEST_F(AsyncContextTest, WaitRemovesItsCancellationCallbackWhenTheTaskEnds)
{
    TaskCompletionSource<> work;
    AsyncContext op;
    size_t callbacksWhileWaiting = 0;
    op = Async::Run([&](const AsyncContext& ctx) -> Task<> {
        // These tasks are complete before they are waited on, so a callback left behind by this
        // path would add up to 50.
        for (int i = 0; i < 50; ++i)
        {
            TaskCompletionSource<> step;
            step.TrySetResult();
            co_await ctx.Wait(step.GetTask());
        }
        // The wait is started without awaiting it, so the count can be read while it is pending.
        // One callback then means that the loop left none.
        auto waiting = ctx.Wait(work.GetTask());
        callbacksWhileWaiting = ctx.GetCancellationToken().RegisteredCallbackCount();
        co_await waiting;
        // Fifty finished waits and one more: none left behind.
        EXPECT_EQ(ctx.GetCancellationToken().RegisteredCallbackCount(), 0u);
        // Keeps the operation alive until the test cancels it.
        co_await ctx.Delay(10000);
    });
    harness.Step();
    work.TrySetResult();
    harness.Step();
    EXPECT_EQ(callbacksWhileWaiting, 1u);
    op.Cancel();
    harness.Step();
}

TEST_F(AsyncContextTest, WaitingOnSelfFails)
{
    std::string message;
    Async::Run([&](const AsyncContext& ctx) -> Task<> {
        try
        {
            // Such a wait could not end, because the operation would have to finish first. It
            // fails at once instead, and the operation can catch that.
            co_await AsyncContext::Wait(ctx);
        }
        catch (const InvalidOperationException& e)
        {
            message = e.what();
        }
    });
    harness.Step();
    EXPECT_EQ(message, "Cannot wait on self");
}

TEST_F(AsyncContextTest, AWaiterCancelledWhileWaitingEndsAtOnceWithoutCancellingTheOther)
{
    auto other = Async::Run([](const AsyncContext& ctx) -> Task<> { co_await ctx.Delay(10000); });
    bool cancelledOut = false;
    auto waiter = Async::Run([&, other](const AsyncContext&) -> Task<> {
        try
        {
            co_await AsyncContext::Wait(other);
        }
        catch (const AsyncCancelException&)
        {
            cancelledOut = true;
        }
        // Throwing again ends the waiter as cancelled. The other operation is still in its delay,
        // so the test cancels it separately at the end.
        if (cancelledOut)
            throw AsyncCancelException();
    });
    harness.Step();
    waiter.Cancel();
    harness.Step();
    EXPECT_TRUE(cancelledOut);
    EXPECT_TRUE(waiter.IsCompleted());
    EXPECT_FALSE(other.IsCancelled());
    EXPECT_FALSE(other.IsCompleted());
    other.Cancel();
    harness.Step();
}

TEST_F(AsyncContextTest, CancelAsyncWaitsUntilTheCancelledOperationHasEnded)
{
    // The old operation needs two more frames to notice and clean up.
    bool oldEnded = false;
    auto old = Async::Run([&](const AsyncContext& ctx) -> Task<> {
        try
        {
            co_await ctx.Delay(10000);
        }
        catch (const AsyncCancelException&)
        {
        }
        // The exception is swallowed and two yields follow, so this operation outlives its own
        // cancellation by some frames.
        co_await Tasks::Yield();
        co_await Tasks::Yield();
        oldEnded = true;
    });
    bool continuedAfterOld = false;
    harness.Step();
    Async::Run([&, old](const AsyncContext&) -> Task<> {
        co_await old.CancelAsync();
        // Copies the flag at the moment of resuming. It is true only if CancelAsync waited for the
        // clean-up and not just for the cancel request.
        continuedAfterOld = oldEnded;
    });
    harness.Step(6);
    EXPECT_TRUE(continuedAfterOld);
}

TEST_F(AsyncContextTest, WaitForRenderFrames)
{
    struct Case
    {
        int frames;
        int expectedGrowth;
    };
    // With 0 the wait ends within the same rendered frame; with 2 the count grows by exactly 2.
    for (auto c : {Case{0, 0}, Case{2, 2}})
    {
        int start = -1, end = -1;
        auto ctx = Async::Run([&, c](const AsyncContext& ctx) -> Task<> {
            start = Engine::Time::RenderedFrameCount();
            co_await ctx.WaitForRenderFrames(c.frames);
            end = Engine::Time::RenderedFrameCount();
        });
        ASSERT_TRUE(harness.RunUntilComplete(ctx));
        EXPECT_EQ(end - start, c.expectedGrowth) << c.frames;
    }
}

TEST_F(AsyncContextTest, StaticCancelNullsTheField)
{
    AsyncContext none;
    // An empty context is accepted here, while member calls such as Id() throw on one.
    AsyncContext::Cancel(none);
    EXPECT_FALSE(bool(none));

    auto running = Async::Run([](const AsyncContext& ctx) -> Task<> { co_await ctx.Delay(10000); });
    // Both variables refer to one operation. Cancelling through `running` empties that variable
    // only, and the copy still shows the state.
    auto copy = running;
    harness.Step();
    AsyncContext::Cancel(running);
    EXPECT_FALSE(bool(running));
    EXPECT_TRUE(copy.IsCancelled());
    harness.Step();
    EXPECT_TRUE(copy.IsCompleted());
}

TEST_F(AsyncContextTest, NullContextFailsWithNullReference)
{
    AsyncContext none;
    EXPECT_THROW(none.Id(), NullReferenceException);
    EXPECT_THROW(none.ThrowIfCancelled(), NullReferenceException);
}

TEST_F(AsyncContextTest, RunQueuedAsyncRunsOffTheMainThreadAndResumesOnIt)
{
    // Atomic because a worker thread writes it. The other flag is written after the await, back on
    // the main thread.
    std::atomic<bool> ranOffMain{false};
    bool resumedOnMain = false;
    auto ctx = Async::Run([&]() -> Task<> {
        co_await AsyncContext::RunQueuedAsync(
            [&]() -> Task<> {
                ranOffMain = !Async::IsMainThread();
                co_return;
            },
            AsyncPriority::Default);
        resumedOnMain = Async::IsMainThread();
    });
    ASSERT_TRUE(harness.RunUntilComplete(ctx));
    EXPECT_TRUE(ranOffMain);
    EXPECT_TRUE(resumedOnMain);
}
