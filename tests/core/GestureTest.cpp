/*
 * Drives touch gestures from simulated input to the events an element hears, with time advanced
 * frame by frame. The Gestures fixture builds a panel with a button inside an outer element,
 * attaches recognizers to them, feeds touches through Input and compares the log that Watch
 * collects. Touch positions must be set before the frame that is to see them, and a lift gets
 * further frames to settle. The Swipes fixture skips the panel and managers and hands touches with
 * a prepared velocity straight to a SwipeGesture.
 */
#include "core/Async.h"
#include "core/DoubleClickable.h"
#include "core/FingerCountGesture.h"
#include "core/GestureEvents.h"
#include "core/GestureManager.h"
#include "core/GestureRecognizer.h"
#include "core/LongPressGesture.h"
#include "core/PressGesture.h"
#include "core/SwipeGesture.h"
#include "core/TapGesture.h"
#include "core/TouchManager.h"
#include "platform/base/Exceptions.h"
#include "platform/input/Input.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/VisualElement.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;
using namespace Zenvar::UIElements;

namespace
{

std::string Reason(LongPressFailReason r)
{
    switch (r)
    {
    case LongPressFailReason::TooManyTouches: return "TooManyTouches";
    case LongPressFailReason::TooFarFromStart: return "TooFarFromStart";
    case LongPressFailReason::TooShort: return "TooShort";
    case LongPressFailReason::Untracked: return "Untracked";
    }
    return "?";
}

// Claims the touches once the finger has moved 10 points, as a drag does.
class ClaimGesture final : public Gesture
{
public:
    // Began stores the start, so the distance is 0 in that update and the answer is Possible. From
    // exactly 10 points on it answers Tracking, which makes the recognizer claim the touches.
    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment) override
    {
        if (!primary)
            return GestureState::Ignore;
        if (phase == GestureUpdatePhase::Began)
            _start = primary->Position();
        return (primary->Position() - _start).Magnitude() >= 10 ? GestureState::Tracking : GestureState::Possible;
    }

private:
    Vector2 _start;
};

class ThrowingGesture final : public Gesture
{
public:
    GestureState Update(GestureUpdatePhase phase, Touch*, TouchManager::TouchSegment) override
    {
        // Began passes without an exception, so the recognizer is already tracked when the first
        // Update throws.
        if (phase == GestureUpdatePhase::Update)
            throw InvalidOperationException("gesture broke");
        return GestureState::Possible;
    }
};

class Gestures : public ::testing::Test
{
protected:
    // Both managers are bound before the panel is connected to input, touches first. Layout is
    // validated once the elements are placed, so they have their rectangles before the first touch
    // has to find one.
    void SetUp() override
    {
        Input::Reset();
        Input::SetScreenSize(390, 844);
        Input::SetSimulateTouchWithMouse(false);
        panel = std::make_unique<Panel>();
        Bind(touches);
        Bind(gestures);
        panel->EventHandler().ConnectToInput();
        outer = Place(panel->VisualTree(), "outer", 0, 0, 390, 400);
        button = Place(*outer, "button", 100, 100, 100, 100);
        panel->ValidateLayout();
        harness.Step();
    }
    void TearDown() override
    {
        // The panel goes first, with its elements and their recognizers, and then the managers are
        // unbound in the reverse of the order used in SetUp.
        panel.reset();
        gestures->Unbind();
        touches->Unbind();
        Input::Reset();
    }
    template <class M> void Bind(const std::shared_ptr<M>& m)
    {
        // The lambda holds its own shared pointer, so the manager stays alive for as long as the
        // binding runs.
        auto bind = Async::Run([m](const AsyncContext& ctx) { return m->BindAsync(ctx); });
        ASSERT_TRUE(harness.RunUntilComplete(bind));
    }
    // The parent keeps the element alive; the returned raw pointer is valid only while the element
    // stays in the tree, here until TearDown drops the panel.
    VisualElement* Place(VisualElement& parent, const char* name, float x, float y, float w, float h)
    {
        auto e = std::make_shared<VisualElement>();
        e->SetName(name);
        e->Style().SetPosition(Position::Absolute);
        e->Style().SetLeft(Length::Px(x));
        e->Style().SetTop(Length::Px(y));
        e->Style().SetWidth(Length::Px(w));
        e->Style().SetHeight(Length::Px(h));
        parent.Add(e);
        return e.get();
    }
    std::shared_ptr<GestureRecognizer> Recognizer(VisualElement* e, bool priority = false)
    {
        auto r = std::make_shared<GestureRecognizer>(priority);
        e->AddManipulator(r);
        return r;
    }
    // Records the gesture events an element hears.
    void Watch(VisualElement* e)
    {
        auto name = e->Name();
        Listen<PressEvent>(e, [name](PressEvent&) { return name + ":press"; });
        Listen<TapEvent>(e, [name](TapEvent&) { return name + ":tap"; });
        Listen<LongPressBeganEvent>(e, [name](LongPressBeganEvent&) { return name + ":long-began"; });
        Listen<LongPressPossibleEvent>(e, [name](LongPressPossibleEvent&) { return name + ":long-possible"; });
        Listen<LongPressSuccessEvent>(e, [name](LongPressSuccessEvent&) { return name + ":long-success"; });
        Listen<LongPressFailedEvent>(
            e, [name](LongPressFailedEvent& f) { return name + ":long-failed " + Reason(f.FailReason); });
        Listen<FingerCountBegin>(e, [name](FingerCountBegin& f) { return name + ":count-begin " + std::to_string(f.Count); });
        Listen<FingerCountEnd>(e, [name](FingerCountEnd& f) { return name + ":count-end " + std::to_string(f.Count); });
        Listen<SingleClickEvent>(e, [name](SingleClickEvent&) { return name + ":single"; });
        Listen<DoubleClickEvent>(e, [name](DoubleClickEvent&) { return name + ":double"; });
    }
    template <class T> void Listen(VisualElement* e, std::function<std::string(T&)> describe)
    {
        CallbackEventHandler::Callback<T> cb([this, e, describe](T& evt) {
            // Counts an event only at its own target, so one that passes through this element on
            // its way to or from another is not logged.
            if (evt.Phase() == PropagationPhase::AtTarget && evt.Target() == e)
                log.push_back(describe(evt));
        });
        e->RegisterCallback<T>(cb);
    }
    // Log lines without the repeated long-press progress.
    std::vector<std::string> Decisions() const
    {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.find("long-possible") == std::string::npos)
                out.push_back(l);
        return out;
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

    void Frame(int ms = 16) { harness.Step(1, ms); }
    // A finger down, frames of 16 ms up to `heldMs`, then lifted.
    void Press(int finger, Vector2 at, int heldMs, Vector2 liftAt)
    {
        Input::TouchDown(finger, at);
        Frame();
        int held = 0;
        while (held + 16 < heldMs)
        {
            Frame();
            held += 16;
        }
        Input::TouchUp(finger, liftAt);
        Frame(heldMs - held);
        Frame();
    }

    // Declared first and so destroyed last, after the managers and the panel.
    Testing::EngineHarness harness;
    std::shared_ptr<TouchManager> touches = std::make_shared<TouchManager>();
    std::shared_ptr<GestureManager> gestures = std::make_shared<GestureManager>();
    std::unique_ptr<Panel> panel;
    VisualElement* outer;
    VisualElement* button;
    std::vector<std::string> log;
};

TEST_F(Gestures, TapThresholdsOfDistanceAndDuration)
{
    Recognizer(button)->Add(std::make_shared<TapGesture>());
    Watch(button);
    struct Case
    {
        const char* name;
        float moveBy;
        int heldMs;
        bool tap;
    };
    // The cases sit on both sides of the limits: 4.9 points still taps and 5 does not, 190 ms
    // still taps and 210 ms does not.
    const std::vector<Case> cases{
        {"4.9 points, 0.19 s", 4.9f, 190, true},
        {"5 points", 5.0f, 100, false},
        {"0.21 s", 0.0f, 210, false},
        {"lifted off the element still taps", 60.0f, 100, false},
    };
    for (const auto& c : cases)
    {
        log.clear();
        Press(0, {150, 150}, c.heldMs, {150 + c.moveBy, 150});
        EXPECT_EQ(Count("button:tap"), c.tap ? 1 : 0) << c.name;
        EXPECT_EQ(gestures->TrackedCount(), 0) << c.name;
    }
}

TEST_F(Gestures, PressNeedsTheFingerToEndInsideAnEnabledElement)
{
    Recognizer(button)->Add(std::make_shared<PressGesture>());
    Watch(button);
    // The button covers 100 to 200 on both axes, so (190, 190) is inside although the finger has
    // moved 40 points each way, far beyond what a tap allows.
    Press(0, {150, 150}, 400, {190, 190});
    EXPECT_EQ(Count("button:press"), 1) << "a press has no time limit";
    // The log is not cleared between the steps, so the count staying at 1 means that this press
    // and the next added nothing.
    Press(0, {150, 150}, 50, {250, 150});
    EXPECT_EQ(Count("button:press"), 1) << "ended outside";
    Input::TouchDown(0, {150, 150});
    Frame();
    // The finger goes down on an enabled button, so this shows that the state is looked at again
    // when the press ends.
    button->SetEnabled(false);
    Input::TouchUp(0, {150, 150});
    Frame();
    Frame();
    EXPECT_EQ(Count("button:press"), 1) << "disabled before the lift";
}

TEST_F(Gestures, LongPressSuccessAndItsFailures)
{
    Recognizer(button)->Add(std::make_shared<LongPressGesture>());
    Watch(button);

    // The hold spans 32 full frames and one of 8 ms, so at least 20 progress events leave some
    // slack. Decisions drops them to keep the compared list short.
    Press(0, {150, 150}, 520, {150, 150});
    EXPECT_EQ(Decisions(), (std::vector<std::string>{"button:long-began", "button:long-success"}));
    EXPECT_GE(Count("button:long-possible"), 20) << "every update before the success";

    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::string failure;
    };
    // Every failure comes after a began event and replaces the success. The reasons differ: 200 ms
    // is too short, a move from y 150 to 155 is exactly the 5 points that are too far, and a
    // second finger fails it even though it lands on the same button.
    const std::vector<Case> cases{
        {"lifted early", [&] { Press(0, {150, 150}, 200, {150, 150}); }, "TooShort"},
        {"moved 5 points",
         [&] {
             Input::TouchDown(0, {150, 150});
             Frame();
             Input::TouchMove(0, {150, 155});
             Frame();
             Input::TouchUp(0, {150, 155});
             Frame();
             Frame();
         },
         "TooFarFromStart"},
        {"a second finger",
         [&] {
             Input::TouchDown(0, {150, 150});
             Frame();
             Input::TouchDown(1, {160, 160});
             Frame();
             Input::TouchUp(0, {150, 150});
             Input::TouchUp(1, {160, 160});
             Frame();
             Frame();
         },
         "TooManyTouches"},
    };
    for (const auto& c : cases)
    {
        log.clear();
        c.act();
        EXPECT_EQ(Decisions(), (std::vector<std::string>{"button:long-began", "button:long-failed " + c.failure}))
            << c.name;
    }
}

TEST_F(Gestures, AQuickTapInTheRoomChainCancelsTheUndecidedLongPress)
{
    // Tap recognises the 80 ms touch on the lift, and that drops the gestures still open. The long
    // press therefore ends as Untracked and not as TooShort, and its failure is logged after the
    // tap. One finger never reaches the count of 3, so the last gesture stays silent.
    Recognizer(button)
        ->Add(std::make_shared<TapGesture>())
        .Add(std::make_shared<LongPressGesture>())
        .Add(std::make_shared<FingerCountGesture>(3));
    Watch(button);
    Press(0, {150, 150}, 80, {150, 150});
    EXPECT_EQ(Decisions(), (std::vector<std::string>{"button:long-began", "button:tap", "button:long-failed Untracked"}));
}

TEST_F(Gestures, ARecognizerThatClaimsTheTouchesUntracksTheOthers)
{
    // The outer claim is a priority recognizer: it sees the pointer-down first.
    auto claim = Recognizer(outer, true);
    claim->Add(std::make_shared<ClaimGesture>());
    Recognizer(button)->Add(std::make_shared<LongPressGesture>());
    Watch(button);
    Input::TouchDown(0, {150, 150});
    Frame();
    // Both recognizers follow the same finger while neither has decided.
    EXPECT_EQ(gestures->TrackedCount(), 2);
    // Without forcing, the capture stays with the descendant that took it last.
    EXPECT_EQ(panel->EventHandler().GetCapturingElement(PointerId::touchPointerIdBase), button);
    // 12 points are enough for the claim's 10. They are also too far for a long press, yet the
    // reason is Untracked, because the claim is settled first and removes the other recognizer.
    // The pointer capture then moves from the button to the outer element.
    Input::TouchMove(0, {150, 162});
    Frame();
    EXPECT_EQ(Decisions(), (std::vector<std::string>{"button:long-began", "button:long-failed Untracked"}));
    EXPECT_EQ(gestures->TrackedCount(), 1);
    EXPECT_TRUE(claim->IsTracked());
    EXPECT_EQ(panel->EventHandler().GetCapturingElement(PointerId::touchPointerIdBase), outer);
    Input::TouchUp(0, {150, 162});
    Frame();
    EXPECT_EQ(gestures->TrackedCount(), 0);
}

TEST_F(Gestures, FingerCountBeginsAndEndsOnce)
{
    Recognizer(button)->Add(std::make_shared<FingerCountGesture>(3));
    Watch(button);
    for (int f = 0; f < 3; ++f)
    {
        // The fingers land at x 120, 140 and 160, all on the button, one per frame. The frames
        // after the third must not repeat the begin event.
        Input::TouchDown(f, {120.0f + 20 * f, 150});
        Frame();
    }
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"button:count-begin 3"}));
    // One lifted finger is enough to end the gesture. The end event carries the required 3, not
    // the 2 fingers still down.
    Input::TouchUp(2, {160, 150});
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"button:count-begin 3", "button:count-end 3"}));
}

TEST_F(Gestures, AThrowingGestureIsLoggedAndIgnoredForThatUpdate)
{
    Recognizer(button)->Add(std::make_shared<ThrowingGesture>()).Add(std::make_shared<TapGesture>());
    Watch(button);
    Input::TouchDown(0, {150, 150});
    Frame();
    Frame();
    // The exception does not escape from Frame; it ends up in the log, and the recognizer remains
    // tracked until the lift.
    EXPECT_TRUE(harness.Log().Contains("gesture broke"));
    EXPECT_EQ(gestures->TrackedCount(), 1) << "still tracked until the fingers are up";
    Input::TouchUp(0, {150, 150});
    Frame();
    EXPECT_EQ(gestures->TrackedCount(), 0);
}

TEST_F(Gestures, AGestureBelongsToOneRecognizer)
{
    auto tap = std::make_shared<TapGesture>();
    GestureRecognizer first(false), second(false);
    first.Add(tap);
    try
    {
        second.Add(tap);
        // FAIL returns from the test and throws nothing, so the handler below cannot hide it.
        FAIL() << "expected a refusal";
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Gesture has already been added to a GestureRecognizer");
    }
    // The refused call changes neither side: the gesture stays with its first owner and the second
    // recognizer stays empty.
    EXPECT_EQ(first.First(), tap.get());
    EXPECT_EQ(second.First(), nullptr);
}

TEST_F(Gestures, DoubleClicksWithinTheDelayAndSingleClicksAfterIt)
{
    button->AddManipulator(std::make_shared<DoubleClickable>(0.25));
    Watch(button);
    // Between two lifts lie the frame of the lift, the extra frame, the gap, the frame of the
    // touch and one of holding: 4 * 16 ms plus the gap. A gap of 150 gives 214 ms, inside the 250
    // ms delay; a gap of 250 gives 314 ms, outside it.
    auto press = [&](int gapMs) {
        Press(0, {150, 150}, 32, {150, 150});
        harness.Step(1, gapMs);
    };
    // Presses 0.2 s apart (their lifts are the presses).
    press(150);
    press(0);
    // Lets the delay run out after the last press, so that a single click still waiting would be
    // logged and counted.
    harness.Step(30);
    EXPECT_EQ(Count("button:double"), 1);
    EXPECT_EQ(Count("button:single"), 0);

    log.clear();
    press(250);
    press(0);
    harness.Step(30);
    EXPECT_EQ(Count("button:single"), 2);
    EXPECT_EQ(Count("button:double"), 0);
}

// Swipes judged directly on touches with a known velocity.
class Swipes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::Reset();
        Input::SetScreenSize(390, 844);
    }
    void TearDown() override { Input::Reset(); }

    // Two events 10 ms apart moving (dx, dy) points (y downwards).
    void Move(Touch& t, float dx, float dy)
    {
        // Events take y from the bottom of the 844-point screen, while gestures see it growing
        // downwards, hence 844 minus the value. With dx = -10 over 10 ms the finger moves left at
        // about 1000 points a second.
        t.Track(PointerId::touchPointerIdBase, true);
        t.AddEvent(TouchPhase::Began, 1.0005, {100, 844 - 100});
        t.AddEvent(TouchPhase::Moved, 1.0105, {100 + dx, 844 - (100 + dy)});
    }
    bool Judge(SwipeGesture& swipe, Touch& t)
    {
        Touch* list[] = {&t};
        TouchManager::TouchSegment touches(list, 1);
        // Goes through the phases in the order a recognizer would. Only the answer at Ended is
        // judged; the earlier ones are dropped.
        swipe.Reset();
        swipe.Update(GestureUpdatePhase::Began, &t, touches);
        swipe.Update(GestureUpdatePhase::Update, &t, touches);
        return swipe.Update(GestureUpdatePhase::Ended, &t, touches) == GestureState::Recognized;
    }

    Testing::EngineHarness harness;
};

TEST_F(Swipes, DirectionalVelocityAgainstTheMinimumAndTheOtherAxis)
{
    Touch t;
    Move(t, -10, 2);
    // The limit is read from a touch with the same movement and not written as 1000, so rounding
    // in the velocity cannot spoil the case at exactly the minimum.
    const float left = -t.Velocity().x;
    struct Case
    {
        const char* name;
        SwipeDirection direction;
        float minVelocity;
        float dx, dy;
        bool recognized;
    };
    // The minimum itself counts, and 0.1 percent more does not. The movement along the swipe must
    // also be greater than the movement across it: 10 against 1 passes, 10 against 10 fails.
    const std::vector<Case> cases{
        {"left at exactly the minimum", SwipeDirection::Left, left, -10, 2, true},
        {"left just under the minimum", SwipeDirection::Left, left * 1.001f, -10, 2, false},
        {"right, wrong way", SwipeDirection::Right, 100, -10, 2, false},
        {"down", SwipeDirection::Down, 100, 1, 10, true},
        {"up is negative y", SwipeDirection::Up, 100, 1, -10, true},
        {"diagonal: across equals along", SwipeDirection::Right, 100, 10, 10, false},
    };
    for (const auto& c : cases)
    {
        // A new touch for each case, so that no earlier events take part in its velocity.
        Touch touch;
        Move(touch, c.dx, c.dy);
        SwipeGesture swipe(c.direction, c.minVelocity);
        EXPECT_EQ(Judge(swipe, touch), c.recognized) << c.name;
    }
}

} // namespace
