#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"
#include "platform/uielements/EventBase.h"

#include <string>

namespace Zenvar::UIElements
{

class VisualElement;

// The fields every pointer event carries. Positions are in panel units; the local
// position is in the current target's own space when read in a callback.
template <class T> class PointerEventBase : public PooledEvent<T>
{
public:
    static constexpr const char* mousePointerType = "mouse";
    static constexpr const char* touchPointerType = "touch";

    int pointerId = 0;
    std::string pointerType = mousePointerType;
    bool isPrimary = true;
    // The button that changed (0 left, 1 right, 2 middle), -1 for none.
    int button = -1;
    // Bit per held button.
    int pressedButtons = 0;
    Engine::Vector2 position;
    Engine::Vector2 localPosition;
    Engine::Vector2 deltaPosition;
    int clickCount = 0;
    Engine::EventModifiers modifiers = Engine::EventModifiers::None;

    void Reset()
    {
        pointerId = 0;
        pointerType = mousePointerType;
        isPrimary = true;
        button = -1;
        pressedButtons = 0;
        position = localPosition = deltaPosition = {};
        clickCount = 0;
        modifiers = Engine::EventModifiers::None;
    }

protected:
    PointerEventBase(bool bubbles, bool tricklesDown) : PooledEvent<T>(bubbles, tricklesDown, true) {}
};

class PointerDownEvent final : public PointerEventBase<PointerDownEvent>
{
public:
    PointerDownEvent() : PointerEventBase(true, true) {}
};
class PointerMoveEvent final : public PointerEventBase<PointerMoveEvent>
{
public:
    PointerMoveEvent() : PointerEventBase(true, true) {}
};
class PointerUpEvent final : public PointerEventBase<PointerUpEvent>
{
public:
    PointerUpEvent() : PointerEventBase(true, true) {}
};
class PointerCancelEvent final : public PointerEventBase<PointerCancelEvent>
{
public:
    PointerCancelEvent() : PointerEventBase(true, true) {}
};
// Sent to each element the pointer enters or leaves (no propagation).
class PointerEnterEvent final : public PointerEventBase<PointerEnterEvent>
{
public:
    PointerEnterEvent() : PointerEventBase(false, false) {}
};
class PointerLeaveEvent final : public PointerEventBase<PointerLeaveEvent>
{
public:
    PointerLeaveEvent() : PointerEventBase(false, false) {}
};
// Sent to the topmost element under the pointer when it changes; they bubble.
class PointerOverEvent final : public PointerEventBase<PointerOverEvent>
{
public:
    PointerOverEvent() : PointerEventBase(true, true) {}
};
class PointerOutEvent final : public PointerEventBase<PointerOutEvent>
{
public:
    PointerOutEvent() : PointerEventBase(true, true) {}
};
// A press and release on the same element.
class ClickEvent final : public PointerEventBase<ClickEvent>
{
public:
    ClickEvent() : PointerEventBase(true, true) {}
};

// Capture gained and lost, sent to the element only; the related element is the
// one that held (or takes) the capture.
template <class T> class PointerCaptureEventBase : public PooledEvent<T>
{
public:
    int pointerId = 0;
    VisualElement* relatedTarget = nullptr;
    void Reset()
    {
        pointerId = 0;
        relatedTarget = nullptr;
    }

protected:
    PointerCaptureEventBase() : PooledEvent<T>(false, false) {}
};
class PointerCaptureEvent final : public PointerCaptureEventBase<PointerCaptureEvent>
{
};
class PointerCaptureOutEvent final : public PointerCaptureEventBase<PointerCaptureOutEvent>
{
};

} // namespace Zenvar::UIElements
