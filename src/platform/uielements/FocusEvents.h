#pragma once

#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

class VisualElement;

// How focus moved: by a pointer, by the keyboard (next, previous) or by code.
enum class FocusChangeDirection : int8_t
{
    Unspecified = 0,
    None = 1,
    Next = 2,
    Previous = 3,
};

// Focus events name the other party: for focus-out and blur the element that gains
// focus, for focus-in and focus the element that lost it (either may be none).
template <class T> class FocusEventBase : public PooledEvent<T>
{
public:
    VisualElement* relatedTarget = nullptr;
    FocusChangeDirection direction = FocusChangeDirection::Unspecified;
    void Reset()
    {
        relatedTarget = nullptr;
        direction = FocusChangeDirection::Unspecified;
    }

protected:
    FocusEventBase(bool bubbles, bool tricklesDown) : PooledEvent<T>(bubbles, tricklesDown) {}
};

class FocusOutEvent final : public FocusEventBase<FocusOutEvent>
{
public:
    FocusOutEvent() : FocusEventBase(true, true) {}
};
class BlurEvent final : public FocusEventBase<BlurEvent>
{
public:
    BlurEvent() : FocusEventBase(false, true) {}
};
class FocusInEvent final : public FocusEventBase<FocusInEvent>
{
public:
    FocusInEvent() : FocusEventBase(true, true) {}
};
class FocusEvent final : public FocusEventBase<FocusEvent>
{
public:
    FocusEvent() : FocusEventBase(false, true) {}
};

} // namespace Zenvar::UIElements
