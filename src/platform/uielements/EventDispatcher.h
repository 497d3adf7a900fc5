#pragma once

#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

class VisualElement;

// Sends one event along the path from the root to its target, as it is at the start
// of the dispatch: trickle-down on the ancestors, at-target, bubble-up, then the
// target's default action unless it was prevented. Elements are kept alive for the
// length of the dispatch. Main thread only; callbacks may send further events.
class EventDispatcher
{
public:
    static void Dispatch(EventBase& e, VisualElement* target);
    // How many dispatches are in progress (nested sends count).
    static int Depth();
};

} // namespace Zenvar::UIElements
