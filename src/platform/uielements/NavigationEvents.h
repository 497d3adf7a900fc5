#pragma once

#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

// Navigation on the focused element: submit (Return, keypad Enter) and cancel
// (Escape); they bubble.
class NavigationSubmitEvent final : public PooledEvent<NavigationSubmitEvent>
{
public:
    NavigationSubmitEvent() : PooledEvent(true, true, true) {}
};
class NavigationCancelEvent final : public PooledEvent<NavigationCancelEvent>
{
public:
    NavigationCancelEvent() : PooledEvent(true, true, true) {}
};

} // namespace Zenvar::UIElements
