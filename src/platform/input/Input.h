#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PlatformTouch.h"

#include <optional>
#include <span>
#include <string>

namespace Zenvar::Engine
{

// The engine's input on the main thread. The window (or a test) reports raw events
// through the feeding operations; readers see them in two forms: at once as
// `InputEvent`s through the listeners (UI panels, input actions), and once per frame
// as the list of active touches that the touch manager reads.
class Input
{
public:
    using Listener = Delegate<void(const InputEvent&)>;

    // Screen size in pixels; touch positions are reported against it.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    // Pixels per UI point, set by the UI panel; touch positions are divided by it.
    static float DisplayScale();
    static void SetDisplayScale(float pixelsPerPoint);

    // While off, only the first finger down is reported.
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // While on (the default), the left mouse button also reports finger 0 in the touch
    // list, so that touch gestures work with a mouse; listeners still hear it as the
    // mouse pointer only.
    static bool SimulateTouchWithMouse();
    static void SetSimulateTouchWithMouse(bool enabled);

    // --- Feeding (window or test); positions in pixels, origin at the top-left. A
    // missing time is the real time since start-up.
    static void TouchDown(int fingerIndex, Vector2 position, std::optional<double> time = std::nullopt);
    static void TouchMove(int fingerIndex, Vector2 position, std::optional<double> time = std::nullopt);
    static void TouchUp(int fingerIndex, Vector2 position, std::optional<double> time = std::nullopt);
    static void TouchCancel(int fingerIndex, std::optional<double> time = std::nullopt);
    static void MouseDown(int button, Vector2 position);
    static void MouseUp(int button, Vector2 position);
    static void MouseMove(Vector2 position);
    static void MouseWheel(Vector2 delta);
    // A key press; `character` is what it types, if anything.
    static void KeyDown(KeyCode key, EventModifiers modifiers = EventModifiers::None, char32_t character = 0);
    static void KeyUp(KeyCode key, EventModifiers modifiers = EventModifiers::None);
    // Text typed through the platform's text input (UTF-8, not checked here).
    static void TextInput(const std::string& text);

    // --- Reading.
    // The active touches of the current frame: those in progress and those that ended
    // or were cancelled in this frame, a finger that has not moved as stationary.
    // The list is made on the first read of a frame and stays valid until a read in a
    // later frame. A finger that goes down and up within one frame is reported as
    // began in one frame and ended in the next.
    static std::span<const PlatformTouch> Touches();
    static bool GetKey(KeyCode key);
    static EventModifiers Modifiers();
    // The mouse position in pixels, origin at the bottom-left.
    static Vector2 MousePosition();
    static bool GetMouseButton(int button);

    // Listeners hear every fed event at once, in the order they were added.
    static void AddListener(const Listener& listener);
    static void RemoveListener(const Listener& listener);

    // Forgets every finger, key, queued event and listener (tests, shutdown).
    static void Reset();
};

} // namespace Zenvar::Engine
