/*
 * Feeds raw touch, mouse and key events into the static Input class and checks the three ways they
 * come out: as touches per engine frame, as events to listeners, and through InputAction.
 * Listeners and actions react during the call that feeds the event, while touches are looked at
 * after a step of the harness. Input and Cursor keep state between tests, so both are reset around
 * their tests. The last test does the same for Cursor, its history and its listeners.
 */
#include "platform/input/Cursor.h"
#include "platform/input/Input.h"
#include "platform/input/InputAction.h"
#include "platform/input/PointerId.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zenvar;
using namespace Zenvar::Engine;

namespace
{

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::Reset();
        // The height of 800 is what turns a fed y of 100 into a reported y of 700.
        Input::SetScreenSize(400, 800);
        Input::SetMultiTouchEnabled(true);
    }
    void TearDown() override { Input::Reset(); }

    struct Seen
    {
        int finger;
        TouchPhase phase;
        Vector2 position;
    };
    // Steps the engine once and copies the touches it then shows, so a result can still be
    // compared after later frames have run.
    std::vector<Seen> Frame()
    {
        harness.Step();
        std::vector<Seen> out;
        for (auto& t : Input::Touches())
            out.push_back({t.fingerIndex, t.phase, t.position});
        return out;
    }

    Testing::EngineHarness harness;
};

TEST_F(InputTest, FingersGoThroughTheirPhasesOneChangePerFrame)
{
    Input::TouchDown(0, {10, 100});
    // Down and up inside one frame: began now, ended in the next frame.
    Input::TouchUp(0, {12, 100});
    auto f1 = Frame();
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    // Positions are reported with the origin at the bottom-left.
    EXPECT_EQ(f1[0].position, Vector2(10, 700));
    auto f2 = Frame();
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Ended);
    // The second frame carries the position of the release, x 12, and not that of the press, x 10.
    EXPECT_EQ(f2[0].position, Vector2(12, 700));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(InputTest, AStillFingerIsStationaryAndAMovedOneMoved)
{
    Input::TouchDown(0, {10, 10});
    Input::TouchDown(1, {50, 50});
    // This frame uses up the Began phases, so that the next one can show Stationary and Moved.
    ASSERT_EQ(Frame().size(), 2u);
    Input::TouchMove(1, {60, 50});
    auto f = Frame();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].finger, 0);
    EXPECT_EQ(f[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(f[1].phase, TouchPhase::Moved);
    Input::TouchCancel(1);
    f = Frame();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].phase, TouchPhase::Canceled);
    // The cancelled finger is shown once as Canceled and is then gone; finger 0 is still down.
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(InputTest, WithoutMultiTouchOnlyTheFirstFingerIsReported)
{
    Input::SetMultiTouchEnabled(false);
    Input::TouchDown(0, {10, 10});
    // The second finger is pressed and moved, to show that neither event brings it into the list.
    Input::TouchDown(1, {50, 50});
    Input::TouchMove(1, {55, 50});
    auto f = Frame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].finger, 0);
}

TEST_F(InputTest, ListenersHearPointerIdsInOrder)
{
    std::vector<std::pair<InputEvent::Type, int>> seen;
    Input::Listener l([&](const InputEvent& e) { seen.emplace_back(e.type, e.pointerId); });
    Input::AddListener(l);
    Input::MouseDown(0, {1, 1});
    Input::TouchDown(2, {5, 5});
    Input::TouchUp(2, {5, 5});
    Input::MouseUp(0, {1, 1});
    Input::RemoveListener(l);
    // Sent after the listener is removed, so it must not add a fifth entry to the four expected
    // ones.
    Input::MouseDown(0, {1, 1});
    std::vector<std::pair<InputEvent::Type, int>> expected{
        {InputEvent::Type::PointerDown, PointerId::mousePointerId},
        {InputEvent::Type::PointerDown, PointerId::touchPointerIdBase + 2},
        {InputEvent::Type::PointerUp, PointerId::touchPointerIdBase + 2},
        {InputEvent::Type::PointerUp, PointerId::mousePointerId},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, TheLeftMouseButtonDrivesFingerZeroUnlessSwitchedOff)
{
    std::vector<int> heard;
    Input::Listener l([&](const InputEvent& e) { heard.push_back(e.pointerId); });
    Input::AddListener(l);
    Input::MouseDown(0, {10, 100});
    Input::MouseMove({30, 100});
    Input::MouseUp(0, {30, 100});
    Input::MouseMove({40, 100}); // no button: no touch
    auto began = Frame();
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].phase, TouchPhase::Began);
    auto ended = Frame();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].phase, TouchPhase::Ended);
    // The move to x 40 came after the release and must not shift the ended touch from x 30.
    EXPECT_EQ(ended[0].position, Vector2(30, 700));
    // Listeners hear the mouse only.
    EXPECT_EQ(heard, (std::vector<int>(4, PointerId::mousePointerId)));

    Input::SetSimulateTouchWithMouse(false);
    Input::MouseDown(1, {10, 100}); // not the left button
    // With the simulation off, even the left button must produce no touch.
    Input::MouseDown(0, {10, 100});
    EXPECT_TRUE(Frame().empty());
    Input::RemoveListener(l);
}

TEST_F(InputTest, AnActionReportsOnePerformedMomentPerPressWhileOn)
{
    InputAction rotate("EditorRotate", {KeyCode::R, KeyCode::Space});
    int performed = 0;
    InputAction::Callback cb([&](const InputAction&) { ++performed; });
    rotate.AddPerformed(cb);

    // The key is released again before Enable(), so no held key carries over into the next part.
    Input::KeyDown(KeyCode::R);
    Input::KeyUp(KeyCode::R);
    EXPECT_EQ(performed, 0) << "an action that is off reports nothing";

    rotate.Enable();
    Input::KeyDown(KeyCode::R);
    EXPECT_TRUE(rotate.IsPressed());
    Input::KeyDown(KeyCode::R); // key repeat
    // The action counts as one press from the first bound key going down until the last one is up,
    // so Space adds nothing while R is held.
    Input::KeyDown(KeyCode::Space); // second binding while the first is held
    Input::KeyUp(KeyCode::Space);
    Input::KeyUp(KeyCode::R);
    EXPECT_EQ(performed, 1);
    EXPECT_FALSE(rotate.IsPressed());

    Input::KeyDown(KeyCode::Space);
    Input::KeyUp(KeyCode::Space);
    EXPECT_EQ(performed, 2);

    rotate.Disable();
    Input::KeyDown(KeyCode::R);
    EXPECT_FALSE(rotate.IsPressed());
    Input::KeyUp(KeyCode::R);
    EXPECT_EQ(performed, 2);
}

TEST_F(InputTest, ThePositionActionReadsTheMouseWhileOn)
{
    InputAction position("Position");
    Input::MouseMove({30, 100});
    // An action that is off reads as zero although the mouse has already moved.
    EXPECT_EQ(position.ReadVector2(), Vector2(0, 0));
    position.Enable();
    // The position from before Enable() is available at once, without a new move, and has its y
    // flipped: 800 - 100 = 700.
    EXPECT_EQ(position.ReadVector2(), Vector2(30, 700));
}

} // namespace

namespace
{

TEST(CursorTest, CursorsAreRecordedAndBadPicturesRefused)
{
    using namespace Zenvar::Engine;
    Cursor::Reset();
    std::vector<int> shown;
    // Records the width of each cursor announced, with 0 standing for the default cursor, which
    // arrives as null.
    Cursor::Listener l([&](const CursorTexture* c) { shown.push_back(c ? c->width : 0); });
    Cursor::AddListener(l);
    // 2x2 pixels at 4 bytes each match the 16 bytes given.
    auto hand = std::make_shared<CursorTexture>(CursorTexture{2, 2, std::vector<uint8_t>(16, 255), {1, 0}});
    EXPECT_TRUE(Cursor::SetCursor(hand));
    // 4x4 pixels would need 64 bytes, but 16 are given, so the picture is refused and the current
    // cursor stays.
    auto broken = std::make_shared<CursorTexture>(CursorTexture{4, 4, std::vector<uint8_t>(16, 255), {}});
    EXPECT_FALSE(Cursor::SetCursor(broken));
    EXPECT_EQ(Cursor::Current(), hand);
    Cursor::SetDefault();
    EXPECT_EQ(Cursor::Current(), nullptr);
    // The refused picture leaves no trace: the history holds the hand and then null for the
    // default, and the listener heard 2 and 0.
    ASSERT_EQ(Cursor::History().size(), 2u);
    EXPECT_EQ(Cursor::History()[0], hand);
    EXPECT_EQ(Cursor::History()[1], nullptr);
    EXPECT_EQ(shown, (std::vector<int>{2, 0}));
    Cursor::RemoveListener(l);
    Cursor::Reset();
}

} // namespace
