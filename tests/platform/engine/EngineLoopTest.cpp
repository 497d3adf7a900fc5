/*
 * Drives the engine loop by hand, frame by frame, on a manual clock, so that every time and count
 * is exact. The fixture installs the clock and starts the loop before each test, and Frame moves
 * the clock and then runs one step. On top of that the tests check time scaling and frame counts,
 * callbacks hooked into loop phases, coroutine routines, and work posted to the main context.
 */
#include "core/PlayerLoopUtility.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"
#include "platform/tasks/Clock.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{
class EngineLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock goes in before Initialize and comes out after Shutdown, so the loop
        // runs on it for its whole life.
        Clock::Set(clock);
        EngineLoop::Initialize();
    }
    void TearDown() override
    {
        EngineLoop::Shutdown();
        Clock::Reset();
    }
    void Frame(int ms = 16)
    {
        // The clock moves first, so the step that follows measures these milliseconds as its
        // delta.
        clock->AdvanceMilliseconds(ms);
        EngineLoop::Step();
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The callbacks are plain functions without captures, so they reach the test's list through this
// pointer. It must be set before a frame runs them.
std::vector<std::string>* g_order = nullptr;
void OnPreLate() { g_order->push_back("PreLateUpdate"); }
void OnEarly() { g_order->push_back("EarlyUpdate"); }

struct Flag : CustomYieldInstruction
{
    bool release = false;
    bool KeepWaiting() const override { return !release; }
};
} // namespace

TEST_F(EngineLoopTest, TimeAndFrameCountsFollowTheClock)
{
    Frame(0);
    Frame(100);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_EQ(Time::RenderedFrameCount(), 2);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(0.5f);
    Frame(100);
    // 0.1 s at scale 0.5 gives 0.05, while unscaled time adds up both frames to 0.2.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2, 1e-6);
    // A long stall is clamped for scaled time only.
    Time::SetTimeScale(1);
    Frame(2000);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 2.0f);

    EngineLoop::SetRenderingEnabled(false);
    Frame();
    // Four frames were rendered before the switch (0, 100, 100 and 2000 ms); the fifth is counted
    // but not rendered.
    EXPECT_EQ(Time::RenderedFrameCount(), 4);
    EXPECT_EQ(Time::FrameCount(), 5);
}

TEST_F(EngineLoopTest, CallbacksAddedToAPhaseRunInLoopOrderAndCanBeRemoved)
{
    std::vector<std::string> order;
    g_order = &order;
    // Added in the reverse of loop order, so the result shows that the phase decides. The unknown
    // phase reuses OnEarly, which would show up as a second "EarlyUpdate" if it ran.
    PlayerLoopUtility::Add("PreLateUpdate", "UIWorld", Delegate<void()>(&OnPreLate));
    PlayerLoopUtility::Add("EarlyUpdate", "Input", Delegate<void()>(&OnEarly));
    PlayerLoopUtility::Add("NoSuchPhase", "Lost", Delegate<void()>(&OnEarly));
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"EarlyUpdate", "PreLateUpdate"}));

    // A new delegate made from the same function is enough to find the entry; no name is needed.
    PlayerLoopUtility::Remove(Delegate<void()>(&OnPreLate));
    order.clear();
    Frame();
    EXPECT_EQ(order, std::vector<std::string>{"EarlyUpdate"});
    g_order = nullptr;
}

TEST_F(EngineLoopTest, RoutinesWaitOnCustomInstructionsAndCanBeStopped)
{
    Flag flag;
    int steps = 0;
    // State comes in as pointer parameters, which are copied into the coroutine frame. Captures
    // would stay in the lambda object instead.
    auto routine = [](Flag* f, int* s) -> Routine {
        ++*s;
        co_yield *f;
        ++*s;
        co_yield nullptr;
        ++*s;
    };
    auto handle = EngineLoop::StartRoutine(routine(&flag, &steps));
    // StartRoutine runs the body up to its first yield, before any frame.
    EXPECT_EQ(steps, 1);
    Frame();
    Frame();
    EXPECT_EQ(steps, 1);
    flag.release = true;
    // The frame that finds the flag released also resumes the routine. The null yield then waits
    // just one frame.
    Frame();
    EXPECT_EQ(steps, 2);
    Frame();
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(EngineLoop::RunningRoutineCount(), 0u);

    int stopped = 0;
    auto forever = [](int* s) -> Routine {
        for (;;)
        {
            ++*s;
            co_yield nullptr;
        }
    };
    auto h = EngineLoop::StartRoutine(forever(&stopped));
    Frame();
    EngineLoop::StopRoutine(h);
    Frame();
    // One count from the start and one from the first frame; the frame after the stop adds none.
    EXPECT_EQ(stopped, 2);
}

TEST_F(EngineLoopTest, WorkPostedToTheMainContextRunsInTheFrame)
{
    int ran = 0;
    EngineLoop::MainContext().Post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Frame();
    EXPECT_EQ(ran, 1);
}
