/*
 * Drives simulated input through three layers: a bare Touch fed with events, a TouchManager
 * stepped frame by frame, and an InputManager together with the static BackPressDispatcher.
 * Positions are pushed in as screen pixels counted from the bottom and read back as UI points
 * counted from the top, so the screen size must be set before the input. The platform Input state
 * is global, which is why it is reset around the tests. Touch phases are observed through recorded
 * announcements after a frame step, while key presses take effect during the call itself, with no
 * step in between.
 */
#include "core/Async.h"
#include "core/BackPressDispatcher.h"
#include "core/InputManager.h"
#include "core/InputSignals.h"
#include "core/Touch.h"
#include "core/TouchManager.h"
#include "platform/input/Input.h"
#include "platform/input/PointerId.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

// Flipping y needs the same height that the fixtures pass to SetScreenSize: UI y 10 becomes pixel
// y 834, and the touch turns it back into 10.
constexpr int ScreenHeight = 844;

// Screen pixels with the origin at the bottom-left, from UI points.
Vector2 Screen(float x, float y) { return {x, ScreenHeight - y}; }

// Feeds one Touch by hand, without a TouchManager or frame steps, so the times and positions in
// its history are exactly those that the test supplies.
class TouchVelocity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::Reset();
        Input::SetScreenSize(390, ScreenHeight);
        // Events are added to a touch that is already being tracked, so this has to come before
        // the first AddEvent.
        touch.Track(PointerId::touchPointerIdBase, true);
    }
    void TearDown() override { Input::Reset(); }

    Testing::EngineHarness harness;
    Touch touch;
};

TEST_F(TouchVelocity, LeastSquaresSlopeOverTheLast100Milliseconds)
{
    struct Sample
    {
        double time;
        float x, y;
    };
    struct Case
    {
        const char* name;
        std::vector<Sample> samples;
        Vector2 expected;
    };
    const std::vector<Case> cases{
        {"two events 10 ms apart, 10 points right", {{1.000, 10, 50}, {1.010, 20, 50}}, {1000, 0}},
        // The line through three points, not the last step (which would be 2000).
        {"fit through three points", {{1.000, 0, 0}, {1.010, 10, 0}, {1.020, 30, 0}}, {1500, 0}},
        {"an event older than 100 ms is left out",
         {{0.800, 500, 500}, {1.000, 10, 10}, {1.050, 10, 20}, {1.100, 10, 30}},
         {0, 200}},
        {"upwards is negative y", {{2.000, 5, 100}, {2.020, 5, 90}}, {0, -500}},
        {"a single event", {{1.000, 10, 10}}, {0, 0}},
        {"two events at the same time cannot be fitted", {{1.000, 10, 10}, {1.000, 20, 10}}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        // The cases reuse overlapping times, so each must start from an empty history. A sample
        // left over from the previous case would tilt the fitted line.
        touch.Track(PointerId::touchPointerIdBase, true);
        // Half a millisecond on top keeps the truncation to whole milliseconds exact.
        for (const auto& s : c.samples)
            touch.AddEvent(TouchPhase::Moved, s.time + 0.0005, Screen(s.x, s.y));
        Vector2 v = touch.Velocity();
        EXPECT_NEAR(v.x, c.expected.x, 0.5) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 0.5) << c.name;
    }
}

// At scale 2 the pixel (100, 1644) on a 1688 pixel high screen becomes x = 100 / 2 = 50 and y =
// (1688 - 1644) / 2 = 22. Flipping after the division without also scaling the height would give a
// wrong y.
TEST_F(TouchVelocity, PositionsAreUiPointsFromTheTopLeft)
{
    // Replaces the size from SetUp, and must precede AddEvent because the conversion depends on
    // both height and scale.
    Input::SetScreenSize(780, 1688);
    Input::SetDisplayScale(2);
    touch.AddEvent(TouchPhase::Began, 1.0, {100, 1644});
    EXPECT_EQ(touch.Position(), Vector2(50, 22));
    EXPECT_EQ(touch.Timestamp(), 1000);
    touch.AddEvent(TouchPhase::Moved, 1.0159, {120, 1644});
    EXPECT_EQ(touch.Timestamp(), 1015) << "milliseconds are truncated";
}

// Before the stationary event the history holds a movement of 10 points in 10 ms. Afterwards the
// velocity is zero, so a finger that rests before lifting does not keep its earlier speed.
TEST_F(TouchVelocity, AStationaryEventEmptiesTheHistory)
{
    touch.AddEvent(TouchPhase::Began, 1.00, Screen(10, 10));
    touch.AddEvent(TouchPhase::Moved, 1.01, Screen(20, 10));
    EXPECT_EQ(touch.InitialPosition(), Vector2(10, 10));
    EXPECT_EQ(touch.InitialTimestamp(), 1000);
    touch.AddEvent(TouchPhase::Stationary, 1.02, Screen(20, 10));
    EXPECT_EQ(touch.Velocity(), Vector2(0, 0));
    // Slot 0 is empty now, so the initial values are the current ones.
    EXPECT_EQ(touch.InitialPosition(), Vector2(20, 10));
    EXPECT_EQ(touch.InitialTimestamp(), 1020);
}

// The history is a ring of twenty slots. Events 0 to 19 fill it and event 20 wraps round to slot
// 0, so the initial position reads x = 20 rather than 0. The velocity must still be fitted over
// entries 1 to 20 in time order, although the newest one now sits in the first slot.
TEST_F(TouchVelocity, TheTwentyFirstEventOverwritesTheInitialSlot)
{
    // The extra half millisecond makes the time truncate to exactly 1000 + i milliseconds despite
    // floating-point rounding.
    for (int i = 0; i < 21; ++i)
        touch.AddEvent(TouchPhase::Moved, (1000 + i + 0.5) / 1000, Screen(static_cast<float>(i), 0));
    EXPECT_EQ(touch.InitialPosition(), Vector2(20, 0));
    // Twenty entries 1 ms apart, one point each: 1000 points per second.
    EXPECT_NEAR(touch.Velocity().x, 1000, 1);
}

// Converting an infinite double to an integer is undefined in C++, so this pins the one result
// that callers may rely on.
TEST_F(TouchVelocity, AnInfiniteTimeGivesTheMostNegativeTimestamp)
{
    touch.AddEvent(TouchPhase::Began, std::numeric_limits<double>::infinity(), Screen(0, 0));
    EXPECT_EQ(touch.Timestamp(), std::numeric_limits<int64_t>::min());
}

// Runs a bound TouchManager inside the engine harness and records each announcement it makes, so
// tests can check how many were raised in a frame as well as what they contained.
class TouchTracking : public ::testing::Test
{
protected:
    // One announcement, with -1 standing for no primary touch. Ids and phases are stored as values
    // because the Touch objects change phase later and are reused for other fingers.
    struct Raise
    {
        int primary;
        std::vector<std::pair<int, TouchPhase>> touches;
        bool operator==(const Raise&) const = default;
        // GoogleTest finds this by argument-dependent lookup and uses it in failure messages.
        // Phases are printed as their numeric values.
        friend void PrintTo(const Raise& r, std::ostream* os)
        {
            *os << "{primary " << r.primary << ":";
            for (auto& [id, phase] : r.touches)
                *os << " " << id << "/" << static_cast<int>(phase);
            *os << "}";
        }
    };

    // Input is cleared before binding so that no finger from an earlier test is picked up. The
    // handler is added only once binding has completed.
    void SetUp() override
    {
        Input::Reset();
        Input::SetScreenSize(390, ScreenHeight);
        manager = std::make_shared<TouchManager>();
        auto bind = Async::Run([m = manager](const AsyncContext& ctx) { return m->BindAsync(ctx); });
        ASSERT_TRUE(harness.RunUntilComplete(bind));
        manager->AddTouchesUpdated(handler);
    }
    // The handler points at this fixture, so it is removed before the manager is unbound and the
    // fixture goes away.
    void TearDown() override
    {
        manager->RemoveTouchesUpdated(handler);
        manager->Unbind();
        Input::Reset();
    }
    // Advances one frame and returns only what was announced during it. Input must be injected
    // before the call to show up in the result.
    std::vector<Raise> Frame()
    {
        raises.clear();
        harness.Step();
        return raises;
    }
    void OnUpdated(Touch* primary, TouchManager::TouchSegment touches)
    {
        Raise r{primary ? primary->Id() : -1, {}};
        for (auto* t : touches)
            r.touches.emplace_back(t->Id(), t->Phase());
        raises.push_back(r);
    }

    // Members are destroyed in reverse order, so the harness outlives the manager that runs inside
    // it.
    Testing::EngineHarness harness;
    std::shared_ptr<TouchManager> manager;
    std::vector<Raise> raises;
    // Kept as a member so that the same delegate object is used for both adding and removing.
    TouchManager::TouchesUpdatedHandler handler{this, &TouchTracking::OnUpdated};
    static constexpr int first = PointerId::touchPointerIdBase;
};

TEST_F(TouchTracking, PhaseChangesAreAnnouncedAtOnceAndEveryFrameAtLeastOnce)
{
    EXPECT_EQ(Frame(), (std::vector<Raise>{{-1, {}}})) << "an empty frame is announced too";

    Input::TouchDown(0, {10, 10});
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Began}}}}));
    // Began turning into stationary is itself a phase change, yet the frame holds a single
    // announcement, so the closing one is not added on top.
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Stationary}}}}));
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Stationary}}}}));

    // A second finger: its began is announced at once, the first one stays still.
    Input::TouchDown(1, {100, 10});
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Stationary}, {first + 1, TouchPhase::Began}}}}));

    // The primary finger lifts: announced ended, then released without a cancel.
    Input::TouchUp(0, {10, 10});
    // Each phase change is heard at once, in the platform's order.
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Ended}, {first + 1, TouchPhase::Began}}},
                                           {first, {{first, TouchPhase::Ended}, {first + 1, TouchPhase::Stationary}}}}));
    // The remaining finger is not promoted: with the first finger released there is no primary,
    // although one touch is still counted.
    EXPECT_EQ(Frame(), (std::vector<Raise>{{-1, {{first + 1, TouchPhase::Stationary}}}}));
    EXPECT_EQ(manager->Count(), 1);
}

// Resetting the platform removes the finger without an up event, so the manager has to notice the
// absence by itself and produce the cancel.
TEST_F(TouchTracking, AVanishedTouchIsCancelledAndAnnouncedBeforeItIsReleased)
{
    Input::TouchDown(0, {10, 10});
    Frame();
    // The platform forgets the finger without reporting an end.
    Input::Reset();
    Input::SetScreenSize(390, ScreenHeight);
    // The cancel is heard while the touch is still listed; the frame's closing
    // announcement has then already happened.
    EXPECT_EQ(Frame(), (std::vector<Raise>{{first, {{first, TouchPhase::Canceled}}}}));
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(Frame(), (std::vector<Raise>{{-1, {}}}));
    EXPECT_EQ(manager->PrimaryTouch(), nullptr);
}

// Only the list is capped. The 33rd finger is counted and can be looked up by id, but the last
// listed entry is index 31. An id that was never pressed makes TryGetTouch report false.
TEST_F(TouchTracking, AtMost32TouchesAreListed)
{
    for (int i = 0; i < 33; ++i)
        Input::TouchDown(i, {static_cast<float>(i), 10});
    Frame();
    EXPECT_EQ(manager->Count(), 33);
    auto touches = manager->Touches();
    ASSERT_EQ(touches.size(), 32u);
    EXPECT_EQ(touches[31]->Id(), first + 31);
    EXPECT_NE(manager->GetTouch(first + 32), nullptr);
    EXPECT_FALSE(manager->TryGetTouch(first + 40).first);
}

// Reading the count also clears it, so the second read gives 0.
TEST_F(TouchTracking, TapsAreCountedUntilRead)
{
    for (int tap = 0; tap < 2; ++tap)
    {
        Input::TouchDown(0, {10, 10});
        Frame();
        Input::TouchUp(0, {10, 10});
        Frame();
        // The frame after the ended phase releases the touch. Without it the next press would
        // arrive while the old touch is still listed.
        Frame();
    }
    EXPECT_EQ(manager->GetAndResetTapCount(), 2);
    EXPECT_EQ(manager->GetAndResetTapCount(), 0);
}

// The same Touch object comes back with a new id, so a pointer kept across a release may silently
// describe another finger. Primary status is not carried over either: finger 3 is alone on the
// screen and still not primary.
TEST_F(TouchTracking, ReleasedTouchesAreReusedForTheNextFinger)
{
    Input::TouchDown(0, {10, 10});
    Frame();
    Touch* used = manager->PrimaryTouch();
    Input::TouchUp(0, {10, 10});
    Frame();
    Frame();
    Input::TouchDown(3, {10, 10});
    Frame();
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->Touches()[0], used);
    EXPECT_EQ(used->Id(), first + 3);
    EXPECT_FALSE(used->IsPrimary());
    EXPECT_EQ(manager->PrimaryTouch(), nullptr);
}

// Counts editor rotation signals to see whether the R key gets through. Both the signal registry
// and the input state are global, so TearDown undoes the registrations.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::Reset();
        Bind();
        Signal<EditorRotate>::AddListener(rotate);
    }
    void TearDown() override
    {
        Signal<EditorRotate>::RemoveListener(rotate);
        manager->Unbind();
        Input::Reset();
    }
    // Separate from SetUp so that a test can unbind the manager and bind it again.
    void Bind()
    {
        auto bind = Async::Run([m = manager](const AsyncContext& ctx) { return m->BindAsync(ctx); });
        ASSERT_TRUE(harness.RunUntilComplete(bind));
    }
    // No frame is stepped here, so tests that check right after a press rely on handlers running
    // inside KeyDown or KeyUp.
    void Press(KeyCode key)
    {
        Input::KeyDown(key);
        Input::KeyUp(key);
    }

    Testing::EngineHarness harness;
    std::shared_ptr<InputManager> manager = std::make_shared<InputManager>();
    int rotations = 0;
    SignalDelegate<EditorRotate> rotate{[this](const EditorRotate&) { ++rotations; }};
};

TEST_F(InputManagerTest, EditorKeysRaiseSignalsOnlyWhileSwitchedOn)
{
    Press(KeyCode::R);
    EXPECT_EQ(rotations, 0);
    manager->EnableEditorInput();
    Press(KeyCode::R);
    EXPECT_EQ(rotations, 1);
    // The designer's furniture search opens.
    manager->DisableEditorInput();
    Press(KeyCode::R);
    EXPECT_EQ(rotations, 1);
}

// Editor input is switched on before the unbind and not again afterwards. Exactly one rotation
// therefore shows two things: the switch survives a rebind, and the handlers are not attached
// twice.
TEST_F(InputManagerTest, ReloadingAttachesEachHandlerOnce)
{
    manager->EnableEditorInput();
    manager->Unbind();
    Bind();
    Press(KeyCode::R);
    EXPECT_EQ(rotations, 1);
}

TEST_F(InputManagerTest, AltAndPointerPosition)
{
    Input::SetScreenSize(390, ScreenHeight);
    EXPECT_FALSE(manager->IsAltPressed());
    Input::KeyDown(KeyCode::LeftAlt);
    EXPECT_TRUE(manager->IsAltPressed());
    Input::KeyUp(KeyCode::LeftAlt);
    EXPECT_FALSE(manager->IsAltPressed());
    Input::MouseMove({20, 44});
    // The mouse is given from the bottom, so y is 844 - 44 = 800.
    EXPECT_EQ(manager->PointerPosition(), Vector2(20, 800));
    EXPECT_TRUE(Input::MultiTouchEnabled());
}

// Returning false passes the press on and returning true ends the search. The designer declines,
// the directory consumes, and the profile is not asked. There is no fixture here, so the test
// itself has to empty the static dispatcher and reset the input.
TEST(BackPress, HandlersAreAskedInOrderUntilOneConsumesThePress)
{
    std::vector<std::string> calls;
    BackPressDispatcher::Callback designer([&] {
        calls.push_back("designer");
        return false;
    });
    BackPressDispatcher::Callback directory([&] {
        calls.push_back("directory");
        return true;
    });
    BackPressDispatcher::Callback profile([&] {
        calls.push_back("profile");
        return true;
    });
    BackPressDispatcher::Callback never([] { return true; });

    BackPressDispatcher::AddCallback(designer);
    BackPressDispatcher::AddCallback(directory);
    BackPressDispatcher::AddCallback(profile);
    // Removing a callback that was not added leaves the three others in place.
    BackPressDispatcher::RemoveCallback(never);
    EXPECT_EQ(BackPressDispatcher::Callbacks().size(), 3u);

    // The desktop reports the back button as Escape.
    InputAction back("Back", {KeyCode::Escape});
    bool handled = false;
    InputAction::Callback onBack([&](const InputAction&) { handled = BackPressDispatcher::Dispatch(); });
    back.AddPerformed(onBack);
    back.Enable();
    Input::KeyDown(KeyCode::Escape);
    Input::KeyUp(KeyCode::Escape);
    EXPECT_TRUE(handled);
    EXPECT_EQ(calls, (std::vector<std::string>{"designer", "directory"}));

    // With both consuming callbacks gone, the designer is still asked, but Dispatch returns false
    // because nobody took the press.
    BackPressDispatcher::RemoveCallback(directory);
    BackPressDispatcher::RemoveCallback(profile);
    calls.clear();
    EXPECT_FALSE(BackPressDispatcher::Dispatch());
    EXPECT_EQ(calls, (std::vector<std::string>{"designer"}));
    BackPressDispatcher::RemoveCallback(designer);
    EXPECT_TRUE(BackPressDispatcher::Callbacks().empty());
    Input::Reset();
}

} // namespace
