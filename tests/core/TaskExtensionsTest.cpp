/*
 * Covers TaskExtensions::ToTask, which turns a running engine operation into an awaitable task,
 * optionally bound to an async context. Frames supplies operations of known length, and stepping
 * the harness moves both the routines and the async code forward. Cancelling the context ends the
 * task but leaves the operation running.
 */
#include "core/Async.h"
#include "core/TaskExtensions.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// An engine operation that takes a given number of frames.
Engine::Routine Frames(int frames, int* stepsRun)
{
    // The counter rises before the yield, so it tells how many frames' work has begun. The
    // caller's counter must outlive the routine.
    for (int i = 0; i < frames; ++i)
    {
        ++*stepsRun;
        co_yield nullptr;
    }
}

class TaskExtensionsTest : public ::testing::Test
{
protected:
    EngineHarness harness;
};

TEST_F(TaskExtensionsTest, TaskCompletesWhenTheOperationIsDone)
{
    int steps = 0;
    auto operation = Engine::EngineLoop::StartRoutine(Frames(3, &steps));
    auto task = TaskExtensions::ToTask(operation);
    harness.Step();
    EXPECT_FALSE(task.IsCompleted());
    harness.StepUntil([&] { return task.IsCompleted(); });
    EXPECT_TRUE(operation->IsDone());
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(steps, 3);

    // An operation already done gives a completed task at once.
    EXPECT_TRUE(TaskExtensions::ToTask(operation).IsCompletedSuccessfully());
    EXPECT_THROW(TaskExtensions::ToTask(nullptr), ArgumentNullException);
}

TEST_F(TaskExtensionsTest, CancellingTheContextCancelsTheTaskButNotTheOperation)
{
    int steps = 0;
    auto operation = Engine::EngineLoop::StartRoutine(Frames(50, &steps));
    TaskCompletionSource<> release;
    // The body waits on release, which keeps the context running until the test cancels it.
    auto ctx = Async::Run([release]() -> Task<> { co_await release.GetTask(); });
    auto task = TaskExtensions::ToTask(operation, ctx);
    harness.Step(2);
    EXPECT_FALSE(task.IsCompleted());
    ctx.Cancel();
    EXPECT_TRUE(task.IsCanceled());
    // The operation still goes through all its 50 steps, and its completion does not change the
    // cancelled task.
    harness.StepUntil([&] { return operation->IsDone(); });
    EXPECT_EQ(steps, 50);
    EXPECT_TRUE(task.IsCanceled());

    // Bound to a context that is already cancelled, the task is cancelled at once.
    auto late = Engine::EngineLoop::StartRoutine(Frames(5, &steps));
    EXPECT_TRUE(TaskExtensions::ToTask(late, ctx).IsCanceled());
    // Lets the context's body finish while the harness still exists.
    release.TrySetResult();
    harness.Step();
}

TEST_F(TaskExtensionsTest, OperationAwaitingItDirectlyEndsWithALoggedCancellation)
{
    int steps = 0;
    auto operation = Engine::EngineLoop::StartRoutine(Frames(50, &steps));
    bool passed = false;
    auto ctx = Async::Run([&](const AsyncContext& c) -> Task<> {
        // Cancelling makes this await throw, so the line after it is skipped. The exception leaves
        // the body uncaught and is logged once.
        co_await TaskExtensions::ToTask(operation, c);
        passed = true;
    });
    harness.Step(2);
    ctx.Cancel();
    harness.Step(2);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(ctx.IsCompleted());
    EXPECT_EQ(harness.Log().Count(Engine::LogType::Exception), 1u);
}

} // namespace
