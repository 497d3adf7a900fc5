#pragma once

#include "platform/base/Delegate.h"

#include <span>
#include <vector>

namespace Zenvar
{

// The handlers that screens offer for the system back button (reported on the
// desktop as the Escape key). The platform's back-button handler asks them first,
// in registration order, until one consumes the press. Main thread only.
class BackPressDispatcher
{
public:
    using Callback = Delegate<bool()>;

    // The same handler can be added twice.
    static void AddCallback(const Callback& handler);
    // Removes the first entry equal to the handler, if any.
    static void RemoveCallback(const Callback& handler);
    static std::span<const Callback> Callbacks();

    // Calls the handlers in order until one returns true; whether one did. A handler
    // that adds or removes handlers does not change the round in progress.
    static bool Dispatch();

private:
    static std::vector<Callback>& List();
};

} // namespace Zenvar
