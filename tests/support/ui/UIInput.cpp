/*
 * Plays scripted finger, text and key input into the engine's global Input, which the panel's
 * event handler listens to. Each gesture is built from Press, MoveTo and Release, and these
 * advance time through Frame, so the UI and the engine's clock move together. The finger's last
 * position and whether it is down are kept between calls. Input is reset at both ends of the
 * object's life so that one test's state does not reach the next.
 */
#include "support/ui/UIInput.h"

#include "core/Async.h"
#include "core/GestureManager.h"
#include "core/TouchManager.h"
#include "platform/input/Input.h"
#include "platform/uielements/PanelEventHandler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Zenvar::Testing
{

using Engine::Input;

namespace
{
// A coroutine function, not a capturing lambda: its parameters live in its frame.
Task<> BindManagers(AsyncContext ctx, std::shared_ptr<TouchManager> touches, std::shared_ptr<GestureManager> gestures)
{
    co_await touches->BindAsync(ctx);
    co_await gestures->BindAsync(ctx);
}
} // namespace

UIInput::UIInput(UIHarness& ui, EngineHarness& engine, bool gestures) : _ui(ui), _engine(engine)
{
    Input::Reset();
    Input::SetScreenSize(UIHarness::Width, UIHarness::Height);
    Input::SetDisplayScale(_ui.Panel().Scale());
    // Tests say which pointer they use; the mouse does not stand in for a finger.
    Input::SetSimulateTouchWithMouse(false);
    if (gestures)
    {
        _touches = std::make_shared<TouchManager>();
        _gestures = std::make_shared<GestureManager>();
        // Local copies let the lambda share ownership of the managers without capturing this.
        auto touches = _touches;
        auto managers = _gestures;
        auto bind = Async::Run([touches, managers](AsyncContext ctx) { return BindManagers(ctx, touches, managers); });
        EXPECT_TRUE(_engine.RunUntilComplete(bind)) << "the touch and gesture managers did not load";
    }
    _ui.Panel().EventHandler().ConnectToInput();
}

UIInput::~UIInput()
{
    _ui.Panel().EventHandler().DisconnectFromInput();
    // Unbinding runs in the reverse order of binding.
    if (_gestures)
        _gestures->Unbind();
    if (_touches)
        _touches->Unbind();
    Input::Reset();
}

Engine::Vector2 UIInput::CenterOf(const std::string& name)
{
    _ui.Panel().ValidateLayout();
    auto* element = _ui.Find(name);
    EXPECT_NE(element, nullptr) << "no element named " << name;
    // The expectation above only records the failure, so this return avoids using a null element.
    if (!element)
        return {};
    auto r = element->WorldBound();
    EXPECT_FALSE(std::isnan(r.width) || r.width <= 0 || r.height <= 0) << name << " has no size";
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void UIInput::Frame(int milliseconds)
{
    _ui.Update();
    _engine.Step(1, milliseconds);
}

void UIInput::Press(const std::string& name)
{
    _fingerAt = CenterOf(name);
    _down = true;
    Input::TouchDown(finger, _fingerAt);
    Frame();
}

void UIInput::MoveTo(Engine::Vector2 point)
{
    // Without a finger down there is nothing to move, and no frame passes either.
    if (!_down)
        return;
    _fingerAt = point;
    Input::TouchMove(finger, point);
    Frame();
}

void UIInput::Release()
{
    if (!_down)
        return;
    _down = false;
    Input::TouchUp(finger, _fingerAt);
    Frame();
    Frame();
}

void UIInput::Tap(const std::string& name)
{
    Press(name);
    // With the 16 ms frame of Press, the finger is down for 48 ms before it lifts.
    Frame(32);
    Release();
}

void UIInput::LongPress(const std::string& name, double seconds)
{
    Press(name);
    int remaining = static_cast<int>(seconds * 1000);
    while (remaining > 0)
    {
        // The last frame is cut short to fit: 600 ms runs as 37 frames of 16 and one of 8, after
        // the frame of Press.
        const int step = remaining < 16 ? remaining : 16;
        Frame(step);
        remaining -= step;
    }
    Release();
}

void UIInput::Drag(const std::string& name, Engine::Vector2 delta, int steps)
{
    Press(name);
    const Engine::Vector2 start = _fingerAt;
    // Each point is worked out from the start, since MoveTo overwrites _fingerAt; rounding does
    // not add up and the last step lands on the full delta. A delta of 80 in 8 steps moves 10 per
    // frame.
    for (int i = 1; i <= steps; ++i)
        MoveTo(start + delta * (static_cast<float>(i) / static_cast<float>(steps)));
    Release();
}

void UIInput::Type(const std::string& text)
{
    Input::TextInput(text);
    Frame();
}

void UIInput::Key(Engine::KeyCode key, Engine::EventModifiers modifiers)
{
    Input::KeyDown(key, modifiers);
    Input::KeyUp(key, modifiers);
    Frame();
}

} // namespace Zenvar::Testing
