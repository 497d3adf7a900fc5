/*
 * Checks CoroutineTimer and CallsDebouncer against engine time that moves in fixed 250 ms frames.
 * The fixture starts the clock at 0 and StepTo runs frames up to a given time, so callbacks can
 * record Now() and be compared exactly. Timers and debouncers run as engine routines, and two
 * tests also confirm that none is left behind.
 */
#include "core/CallsDebouncer.h"
#include "core/CoroutineTimer.h"
#include "platform/engine/Time.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// Frames of 250 ms keep engine time exact in binary fractions.
constexpr int FrameMs = 250;

class Timers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first frame starts engine time at 0.
        _engine.Step(1, 0);
        ASSERT_EQ(Engine::Time::TimeSinceStart(), 0);
    }
    double Now() const { return Engine::Time::TimeSinceStart(); }
    // Steps until engine time reaches `seconds`.
    void StepTo(double seconds)
    {
        // Runs whole frames, so a target that is not a multiple of 0.25 would be overshot by part
        // of a frame.
        while (Now() < seconds)
            _engine.Step(1, FrameMs);
    }

    EngineHarness _engine;
};

} // namespace

TEST_F(Timers, TicksEveryIntervalUntilStopped)
{
    CoroutineTimer timer(5);
    std::vector<double> ticks;
    std::vector<float> totalsDuringTick;
    timer.AddOnTick(
        [&]
        {
            ticks.push_back(Now());
            totalsDuringTick.push_back(timer.TotalInterval());
        });
    timer.Start();
    StepTo(16);
    EXPECT_EQ(ticks, (std::vector<double>{5, 10, 15}));
    // The interval is added after the listeners return, so the tick at 5 still reads 0 and the
    // total reaches 15 after the third tick.
    EXPECT_EQ(totalsDuringTick, (std::vector<float>{0, 5, 10}));
    EXPECT_EQ(timer.TotalInterval(), 15);

    timer.Stop();
    StepTo(30);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(timer.TotalInterval(), 15);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(Timers, ListenerThatStopsGetsExactlyOneTick)
{
    CoroutineTimer timer(5);
    std::vector<double> ticks;
    timer.AddOnTick(
        [&]
        {
            ticks.push_back(Now());
            timer.Stop();
        });
    timer.Start();
    StepTo(20);
    EXPECT_EQ(ticks, (std::vector<double>{5}));
    // The stopped routine still finished the step it was in.
    EXPECT_EQ(timer.TotalInterval(), 5);
    EXPECT_EQ(Engine::EngineLoop::RunningRoutineCount(), 0u);
}

TEST_F(Timers, RestartResetsTheTotalAndTheWait)
{
    CoroutineTimer timer(2);
    std::vector<double> ticks;
    CoroutineTimer::TickHandler record = [&] { ticks.push_back(Now()); };
    timer.AddOnTick(record);
    timer.Start();
    StepTo(4.5);
    EXPECT_EQ(ticks, (std::vector<double>{2, 4}));
    // Starting again drops the wait that would have ended at 6 and clears the total. New ticks
    // come at 4.5 + 2 = 6.5 and 8.5.
    timer.Start();
    EXPECT_EQ(timer.TotalInterval(), 0);
    StepTo(9);
    EXPECT_EQ(ticks, (std::vector<double>{2, 4, 6.5, 8.5}));

    timer.RemoveOnTick(record);
    StepTo(12);
    EXPECT_EQ(ticks.size(), 4u);
    // The timer keeps running without its listener: the interval ending at 10.5 is the third since
    // the restart, so 3 * 2 = 6.
    EXPECT_EQ(timer.TotalInterval(), 6);
}

TEST_F(Timers, TicksMeasureScaledTime)
{
    CoroutineTimer timer(1);
    int ticks = 0;
    timer.AddOnTick([&] { ++ticks; });
    Engine::Time::SetTimeScale(0.5f);
    timer.Start();
    for (int i = 0; i < 8; ++i)
        _engine.Step(1, FrameMs); // 2 s of real time, 1 s of game time
    EXPECT_EQ(ticks, 1);
    // The scale is set through a static call, so it is put back to normal speed here.
    Engine::Time::SetTimeScale(1);
}

TEST_F(Timers, DebouncerCallsOnceAfterTheLastStart)
{
    CallsDebouncer debouncer;
    std::vector<double> calls;
    debouncer.SetOnReady([&] { calls.push_back(Now()); });
    debouncer.Start();
    StepTo(0.5);
    debouncer.Start();
    StepTo(0.75);
    debouncer.Start();
    StepTo(4);
    // The default delay is one second, and each Start replaces the pending wait: the last one at
    // 0.75 leads to a single call at 1.75.
    EXPECT_EQ(calls, (std::vector<double>{1.75}));
}

TEST_F(Timers, DebouncerWaitsForTheCallInProgress)
{
    CallsDebouncer debouncer(1);
    std::vector<double> calls;
    debouncer.SetOnReady([&] { calls.push_back(Now()); });
    // The delay runs out at 1, but the callback is held back while this flag is set. Once it is
    // cleared at 3, the next frame delivers the call at 3.25.
    debouncer.SetIsCallInProgress(true);
    debouncer.Start();
    StepTo(3);
    EXPECT_TRUE(calls.empty());
    debouncer.SetIsCallInProgress(false);
    _engine.Step(1, FrameMs);
    EXPECT_EQ(calls, (std::vector<double>{3.25}));
}

TEST_F(Timers, DebouncerStoppedOrWithoutCallbackDoesNothing)
{
    CallsDebouncer debouncer(1);
    int calls = 0;
    debouncer.SetOnReady([&] { ++calls; });
    debouncer.Start();
    StepTo(0.5);
    debouncer.Stop();
    StepTo(3);
    EXPECT_EQ(calls, 0);
    debouncer.Stop(); // stopping again does nothing

    // With no callback set, the wait must still run out and end its routine, which the count of 0
    // confirms.
    CallsDebouncer silent(0.5f);
    silent.Start();
    StepTo(5);
    EXPECT_EQ(Engine::EngineLoop::RunningRoutineCount(), 0u);
}
