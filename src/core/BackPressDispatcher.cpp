/*
 * Keeps the handlers in one process-wide list and runs each dispatch over a snapshot of it.
 */
#include "core/BackPressDispatcher.h"

#include <algorithm>

namespace Zenvar
{

std::vector<BackPressDispatcher::Callback>& BackPressDispatcher::List()
{
    static std::vector<Callback> callbacks;
    return callbacks;
}

void BackPressDispatcher::AddCallback(const Callback& handler) { List().push_back(handler); }

void BackPressDispatcher::RemoveCallback(const Callback& handler)
{
    auto& l = List();
    auto it = std::find(l.begin(), l.end(), handler);
    if (it != l.end())
        l.erase(it);
}

// The span views the live list, so adding or removing a handler can invalidate it.
std::span<const BackPressDispatcher::Callback> BackPressDispatcher::Callbacks() { return List(); }

bool BackPressDispatcher::Dispatch()
{
    // Because this is a copy, a handler removed during the round is still called.
    auto round = List();
    for (auto& c : round)
        if (c())
            return true;
    return false;
}

} // namespace Zenvar
