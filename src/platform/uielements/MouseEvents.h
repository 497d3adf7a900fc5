#pragma once

#include "platform/uielements/PointerEvents.h"

namespace Zenvar::UIElements
{

// Mouse events emulated from the mouse pointer's pointer events, for elements that
// listen to the mouse; they carry the same fields.
class MouseDownEvent final : public PointerEventBase<MouseDownEvent>
{
public:
    MouseDownEvent() : PointerEventBase(true, true) {}
};
class MouseUpEvent final : public PointerEventBase<MouseUpEvent>
{
public:
    MouseUpEvent() : PointerEventBase(true, true) {}
};
class MouseMoveEvent final : public PointerEventBase<MouseMoveEvent>
{
public:
    MouseMoveEvent() : PointerEventBase(true, true) {}
};
class MouseEnterEvent final : public PointerEventBase<MouseEnterEvent>
{
public:
    MouseEnterEvent() : PointerEventBase(false, false) {}
};
class MouseLeaveEvent final : public PointerEventBase<MouseLeaveEvent>
{
public:
    MouseLeaveEvent() : PointerEventBase(false, false) {}
};
// The mouse wheel: delta in lines, positive downwards.
class WheelEvent final : public PointerEventBase<WheelEvent>
{
public:
    WheelEvent() : PointerEventBase(true, true) {}
    Engine::Vector2 delta;
    void Reset()
    {
        PointerEventBase::Reset();
        delta = {};
    }
};

} // namespace Zenvar::UIElements
