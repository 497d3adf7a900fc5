/*
 * Tests a priority work queue with limited concurrency by holding its units open behind gates,
 * which turns scheduling into a sequence the test controls. Each unit is enqueued from its own
 * main-thread operation, a worker reports its progress to a shared journal, and the caller's
 * result ends up in an outcome string. Waiting is done by stepping the harness until a condition
 * holds, because workers may advance independently of the test. Journal and gates must outlast the
 * workers that use them.
 */
#include "core/AsyncQueue.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// A unit: a name to record and a gate the test opens to let it finish.
struct Unit
{
    std::string name;
    // May be null, in which case the unit finishes without waiting.
    std::shared_ptr<TaskCompletionSource<>> gate;
};

// Shared between workers and the test, so the list of names is guarded by the mutex and the
// counters are atomic.
struct Journal
{
    std::mutex mutex;
    std::vector<std::string> started;
    std::atomic<int> initialized{0};
    std::atomic<int> shutdown{0};
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};

    void Start(const std::string& name)
    {
        std::lock_guard lock(mutex);
        started.push_back(name);
    }
    // Returns a copy made under the lock, so the test can compare it while workers keep adding
    // names.
    std::vector<std::string> Started()
    {
        std::lock_guard lock(mutex);
        return started;
    }
};

// The queue creates its workers from the type alone, which leaves no way to pass them a journal.
Journal* g_journal = nullptr;

struct GateWorker : IAsyncQueueWorker<Unit>
{
    void Initialize() override { ++g_journal->initialized; }
    void Shutdown() override { ++g_journal->shutdown; }
    Task<> DoWork(Unit unit) override
    {
        g_journal->Start(unit.name);
        int now = ++g_journal->running;
        int prev = g_journal->maxRunning.load();
        // Raises the recorded maximum without losing a concurrent update. A failed exchange
        // reloads prev: if now is 3 and another worker has just stored 3, prev becomes 3 and the
        // loop ends.
        while (now > prev && !g_journal->maxRunning.compare_exchange_weak(prev, now))
        {
        }
        if (unit.gate)
            co_await unit.gate->GetTask();
        // Happens before the throw, so a failing unit does not stay counted as running.
        --g_journal->running;
        if (unit.name == "throws")
            throw ArgumentException("unit failed");
    }
};

// Waits for the dispatcher on destruction: its workers' Shutdown touches the test's journal.
struct GateQueue : AsyncQueue<GateWorker, Unit>
{
    using AsyncQueue::AsyncQueue;
    ~GateQueue() { Dispose().Wait(); }
};

class ConcurrencyWorkQueue : public ::testing::Test
{
protected:
    void SetUp() override { g_journal = &journal; }
    // Runs after the test body, when its local queue has already been destroyed and its workers
    // have shut down, so none of them sees the null pointer.
    void TearDown() override { g_journal = nullptr; }

    // Enqueues from a main-thread operation; returns the operation's context and the unit's outcome.
    struct Pending
    {
        AsyncContext ctx;
        std::shared_ptr<std::string> outcome = std::make_shared<std::string>("pending");
        std::shared_ptr<TaskCompletionSource<>> gate = std::make_shared<TaskCompletionSource<>>();
    };
    // The operation refers to the queue, which must outlive it. Ungated units get a null gate, so
    // opening p.gate has no effect on them.
    Pending Enqueue(GateQueue& queue, const std::string& name, AsyncPriority priority, bool gated = true)
    {
        Pending p;
        Unit unit{name, gated ? p.gate : nullptr};
        // The string is shared with the operation because the Pending value itself is moved about,
        // for example into a vector.
        auto outcome = p.outcome;
        p.ctx = Async::Run([&queue, unit, priority, outcome]() -> Task<> {
            try
            {
                co_await queue.EnqueueAsync(unit, priority);
                *outcome = "ok";
            }
            catch (const AsyncCancelException&)
            {
                *outcome = "cancelled";
            }
            catch (const std::exception& e)
            {
                *outcome = e.what();
            }
        });
        return p;
    }

    // Returns false if the harness gives up waiting, so callers assert on it instead of hanging.
    bool WaitStarted(size_t n)
    {
        return harness.StepUntil([&] { return journal.Started().size() >= n; });
    }

    // Declared before the harness and therefore destroyed after it.
    Journal journal;
    EngineHarness harness;
};

} // namespace

// With a single slot taken by the blocker, the other five pile up and can be sorted. Without it,
// low1 could start before anything of higher priority had arrived.
TEST_F(ConcurrencyWorkQueue, PrioritiesAreServedInOrderAndArrivalOrderWithinOne)
{
    GateQueue queue(1, nullptr, nullptr);
    auto blocker = Enqueue(queue, "blocker", AsyncPriority::Default);
    ASSERT_TRUE(WaitStarted(1));
    std::vector<Pending> units;
    units.push_back(Enqueue(queue, "low1", AsyncPriority::Low, false));
    units.push_back(Enqueue(queue, "low2", AsyncPriority::Low, false));
    units.push_back(Enqueue(queue, "default1", AsyncPriority::Default, false));
    units.push_back(Enqueue(queue, "high1", AsyncPriority::High, false));
    units.push_back(Enqueue(queue, "default2", AsyncPriority::Default, false));
    harness.Step(2);
    // All five must be waiting before the gate opens, otherwise the order would depend on timing.
    ASSERT_TRUE(harness.StepUntil([&] { return queue.WaitCount() == 5; }));
    blocker.gate->TrySetResult();
    ASSERT_TRUE(WaitStarted(6));
    EXPECT_EQ(journal.Started(),
              (std::vector<std::string>{"blocker", "high1", "default1", "default2", "low1", "low2"}));
    ASSERT_TRUE(harness.StepUntil([&] { return *units.back().outcome == "ok"; }));
}

TEST_F(ConcurrencyWorkQueue, AtMostMaxConcurrencyUnitsRunAtOnce)
{
    ProfilerCounter wait, run;
    GateQueue queue(3, &wait, &run);
    std::vector<Pending> units;
    for (int i = 0; i < 4; ++i)
        units.push_back(Enqueue(queue, "u" + std::to_string(i), AsyncPriority::Default));
    ASSERT_TRUE(WaitStarted(3));
    // Gives a fourth unit the chance to start wrongly before the count is checked.
    harness.Step(3);
    EXPECT_EQ(journal.Started().size(), 3u);
    EXPECT_EQ(run.Value(), 3);
    EXPECT_EQ(wait.Value(), 1);
    // Finishing u1 frees one of the three slots, which u3 takes over.
    units[1].gate->TrySetResult();
    ASSERT_TRUE(WaitStarted(4));
    EXPECT_EQ(journal.Started().back(), "u3");
    // This reaches u1's gate a second time, which is why the Try form is used.
    for (auto& u : units)
        u.gate->TrySetResult();
    ASSERT_TRUE(harness.StepUntil([&] {
        return std::all_of(units.begin(), units.end(), [](auto& u) { return *u.outcome == "ok"; });
    }));
    EXPECT_EQ(journal.maxRunning.load(), 3);
    // Waits instead of checking at once, since a caller may see its result before the counter has
    // dropped.
    ASSERT_TRUE(harness.StepUntil([&] { return run.Value() == 0; }));
    EXPECT_EQ(wait.Value(), 0);
}

TEST_F(ConcurrencyWorkQueue, CancellingAQueuedUnitEndsItsCallerAtOnce)
{
    ProfilerCounter wait;
    GateQueue queue(1, &wait, nullptr);
    auto blocker = Enqueue(queue, "blocker", AsyncPriority::Default);
    ASSERT_TRUE(WaitStarted(1));
    auto queued = Enqueue(queue, "queued", AsyncPriority::Default);
    ASSERT_TRUE(harness.StepUntil([&] { return wait.Value() == 1; }));
    // No step follows, so both checks below require the cancel to remove the unit and resume its
    // caller within this call.
    queued.ctx.Cancel();
    EXPECT_EQ(wait.Value(), 0);
    // The caller gets AsyncCancelException right away, on the cancelling thread.
    EXPECT_EQ(*queued.outcome, "cancelled");
    harness.Step();
    blocker.gate->TrySetResult();
    ASSERT_TRUE(harness.StepUntil([&] { return *blocker.outcome == "ok"; }));
    // The slot is free now, and these steps would let the cancelled unit start if it were still
    // queued.
    harness.Step(3);
    EXPECT_EQ(journal.Started(), std::vector<std::string>{"blocker"});
}

TEST_F(ConcurrencyWorkQueue, ACancelledRunningUnitFinishesButItsCallerIsCancelled)
{
    GateQueue queue(1, nullptr, nullptr);
    auto running = Enqueue(queue, "running", AsyncPriority::Default);
    ASSERT_TRUE(WaitStarted(1));
    running.ctx.Cancel();
    harness.Step(2);
    EXPECT_EQ(journal.running.load(), 1); // not interrupted from outside
    running.gate->TrySetResult();
    ASSERT_TRUE(harness.StepUntil([&] { return running.ctx.IsCompleted(); }));
    EXPECT_EQ(journal.running.load(), 0);
    // The unit succeeded, yet its caller, cancelled while it ran, ends cancelled.
    EXPECT_EQ(*running.outcome, "cancelled");
}

// One worker slot serves both units, so the second can succeed only if the exception of the first
// did not take the queue down.
TEST_F(ConcurrencyWorkQueue, AUnitsExceptionReachesItsCallerAndTheQueueGoesOn)
{
    GateQueue queue(1, nullptr, nullptr);
    auto failing = Enqueue(queue, "throws", AsyncPriority::Default, false);
    auto next = Enqueue(queue, "next", AsyncPriority::Default, false);
    ASSERT_TRUE(harness.StepUntil([&] { return *next.outcome == "ok"; }));
    EXPECT_EQ(*failing.outcome, "unit failed");
}

TEST_F(ConcurrencyWorkQueue, DisposeFailsQueuedUnitsShutsWorkersDownOnceAndRefusesNewWork)
{
    GateQueue queue(2, nullptr, nullptr);
    auto a = Enqueue(queue, "a", AsyncPriority::Default);
    auto b = Enqueue(queue, "b", AsyncPriority::Default);
    ASSERT_TRUE(WaitStarted(2));
    auto queued = Enqueue(queue, "queued", AsyncPriority::Low);
    ASSERT_TRUE(harness.StepUntil([&] { return queue.WaitCount() == 1; }));
    EXPECT_EQ(journal.initialized.load(), 2);

    // Both running units are still held by their gates, yet the dispatcher completes and both
    // workers are shut down. Disposal therefore does not wait for running units, while the queued
    // one is cancelled.
    auto dispatcher = queue.Dispose();
    ASSERT_TRUE(harness.StepUntil([&] { return *queued.outcome == "cancelled"; }));
    ASSERT_TRUE(harness.StepUntil([&] { return dispatcher.IsCompleted(); }));
    EXPECT_EQ(journal.shutdown.load(), 2);

    // Running units still complete their callers.
    a.gate->TrySetResult();
    b.gate->TrySetResult();
    ASSERT_TRUE(harness.StepUntil([&] { return *a.outcome == "ok" && *b.outcome == "ok"; }));

    // A disposed queue refuses new work at once instead of leaving the caller waiting.
    auto late = Enqueue(queue, "late", AsyncPriority::Default, false);
    ASSERT_TRUE(harness.StepUntil([&] { return *late.outcome != "pending"; }));
    // The message comes through the general exception branch, so a late caller can tell refusal
    // from cancellation.
    EXPECT_NE(late.outcome->find("disposed"), std::string::npos);
    EXPECT_EQ(journal.shutdown.load(), 2);
}

TEST_F(ConcurrencyWorkQueue, PrioritiesOutsideTheRangeAreRejected)
{
    ProfilerCounter wait;
    GateQueue queue(1, &wait, nullptr);
    // The cast forces a value the queue does not accept. The failure has to come before the unit
    // is counted, so both wait counts stay at 0.
    auto bad = Enqueue(queue, "bad", static_cast<AsyncPriority>(3), false);
    ASSERT_TRUE(harness.StepUntil([&] { return *bad.outcome != "pending"; }));
    EXPECT_EQ(*bad.outcome, "Index was outside the bounds of the array.");
    EXPECT_EQ(wait.Value(), 0);
    EXPECT_EQ(queue.WaitCount(), 0);
}

// The operation cancels itself before enqueueing. The worker slot is idle, so the unit would start
// promptly if it were accepted, and the extra steps leave time for that to show.
TEST_F(ConcurrencyWorkQueue, EnqueueingWithACancelledContextQueuesNothing)
{
    GateQueue queue(1, nullptr, nullptr);
    std::string outcome = "pending";
    auto ctx = Async::Run([&](const AsyncContext& c) -> Task<> {
        c.Cancel();
        Unit never{"never", nullptr};
        try
        {
            co_await queue.EnqueueAsync(never, AsyncPriority::High);
            outcome = "ok";
        }
        catch (const AsyncCancelException&)
        {
            outcome = "cancelled";
        }
    });
    ASSERT_TRUE(harness.RunUntilComplete(ctx));
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_EQ(queue.WaitCount(), 0);
    harness.Step(2);
    EXPECT_TRUE(journal.Started().empty());
}
