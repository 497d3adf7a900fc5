#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"
#include "support/EngineHarness.h"
#include "support/ui/UIHarness.h"

#include <memory>
#include <string>

namespace Zenvar
{
class TouchManager;
class GestureManager;
} // namespace Zenvar

namespace Zenvar::Testing
{

// Scripted input for a UI harness on the manual clock: presses, taps, long presses,
// drags and typing by element name, fed through the engine's input with the same
// pointer ids a window gives, so that pointer events, capture, focus and gestures
// all take their real paths. With gestures on, the touch and gesture managers are
// loaded for the harness's life.
class UIInput
{
public:
    static constexpr int finger = 0;

    UIInput(UIHarness& ui, EngineHarness& engine, bool gestures = true);
    ~UIInput();
    UIInput(const UIInput&) = delete;
    UIInput& operator=(const UIInput&) = delete;

    // The centre of the first element with that name, in panel units; fails the
    // test when there is none or it has no size.
    Engine::Vector2 CenterOf(const std::string& name);

    // Finger down at the element's centre, then one frame.
    void Press(const std::string& name);
    // The finger held down moves to a point, then one frame.
    void MoveTo(Engine::Vector2 point);
    // The finger lifts where it is, then two frames.
    void Release();
    // Down and up at the element's centre within 0.1 s.
    void Tap(const std::string& name);
    // Held still on the element for the time given, then lifted.
    void LongPress(const std::string& name, double seconds = 0.6);
    // From the element's centre by `delta` in even steps of one frame each, then lifted.
    void Drag(const std::string& name, Engine::Vector2 delta, int steps = 8);
    // Text typed through the platform's text input, then one frame.
    void Type(const std::string& text);
    // A key pressed and released, then one frame.
    void Key(Engine::KeyCode key, Engine::EventModifiers modifiers = Engine::EventModifiers::None);

    // One frame of `milliseconds` on the manual clock, with the panel's update.
    void Frame(int milliseconds = 16);

private:
    UIHarness& _ui;
    EngineHarness& _engine;
    std::shared_ptr<TouchManager> _touches;
    std::shared_ptr<GestureManager> _gestures;
    Engine::Vector2 _fingerAt;
    bool _down = false;
};

} // namespace Zenvar::Testing
