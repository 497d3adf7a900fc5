#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"

#include <string>

namespace Zenvar::Engine
{

// One raw event from the window (or from a test), in the order it happened. Positions
// are screen pixels with the origin at the top-left, as windows report them.
struct InputEvent
{
    enum class Type
    {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        Wheel,
        KeyDown,
        KeyUp,
        Text,
    };

    Type type = Type::PointerMove;
    // The UI pointer id (see PointerId); -1 for key and text events.
    int pointerId = -1;
    // Mouse button (0 left, 1 right, 2 middle); 0 for touches.
    int button = 0;
    Vector2 position;
    // Wheel movement in lines, positive downwards.
    Vector2 delta;
    KeyCode key = KeyCode::None;
    EventModifiers modifiers = EventModifiers::None;
    // The character a key press types (0 for none), or the UTF-8 text of a text event.
    char32_t character = 0;
    std::string text;
    double time = 0;
};

} // namespace Zenvar::Engine
