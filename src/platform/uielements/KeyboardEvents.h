#pragma once

#include "platform/input/KeyCode.h"
#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

// A key, sent to the focused element (or the panel's root when nothing is focused).
// A typed character without a key (text input) has the key None.
template <class T> class KeyboardEventBase : public PooledEvent<T>
{
public:
    Engine::KeyCode keyCode = Engine::KeyCode::None;
    char32_t character = 0;
    Engine::EventModifiers modifiers = Engine::EventModifiers::None;

    bool ShiftKey() const { return Engine::HasModifier(modifiers, Engine::EventModifiers::Shift); }
    bool CtrlKey() const { return Engine::HasModifier(modifiers, Engine::EventModifiers::Control); }
    bool CommandKey() const { return Engine::HasModifier(modifiers, Engine::EventModifiers::Command); }
    bool ActionKey() const { return CtrlKey() || CommandKey(); }

    void Reset()
    {
        keyCode = Engine::KeyCode::None;
        character = 0;
        modifiers = Engine::EventModifiers::None;
    }

protected:
    KeyboardEventBase() : PooledEvent<T>(true, true, true) {}
};

class KeyDownEvent final : public KeyboardEventBase<KeyDownEvent>
{
};
class KeyUpEvent final : public KeyboardEventBase<KeyUpEvent>
{
};

} // namespace Zenvar::UIElements
