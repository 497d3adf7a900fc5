/*
 * Keeps the listeners in an immutable list behind a mutex. Writers copy the list, change the copy
 * and swap the pointer, so a list taken by Snapshot never changes under its reader.
 */
#include "tween/FrameEvent.h"

#include <algorithm>

namespace Kiv::Tweening
{

void FrameEvent::AddListener(const Listener& listener)
{
    std::lock_guard lock(_lock);
    auto next = std::make_shared<List>(_listeners ? *_listeners : List{});
    next->push_back(listener);
    _listeners = std::move(next);
}

void FrameEvent::RemoveListener(const Listener& listener)
{
    std::lock_guard lock(_lock);
    if (!_listeners)
        return;
    // Searches from the back, so of equal listeners the latest added goes first.
    auto it = std::find(_listeners->rbegin(), _listeners->rend(), listener);
    if (it == _listeners->rend())
        return;
    if (_listeners->size() == 1)
    {
        // An empty list is stored as null, which lets Raise return early.
        _listeners.reset();
        return;
    }
    auto next = std::make_shared<List>(*_listeners);
    // Turns the reverse position into a forward index: for A, B, A the match is at distance 3 from
    // rend, so index 2 is erased.
    next->erase(next->begin() + (std::distance(it, _listeners->rend()) - 1));
    _listeners = std::move(next);
}

std::shared_ptr<const FrameEvent::List> FrameEvent::Snapshot() const
{
    std::lock_guard lock(_lock);
    return _listeners;
}

bool FrameEvent::HasListeners() const
{
    auto list = Snapshot();
    return list && !list->empty();
}

void FrameEvent::Raise(int priority) const
{
    // The snapshot keeps the list alive during the calls; a listener removed meanwhile is still
    // called in this round, and one added waits for the next.
    auto list = Snapshot();
    if (!list)
        return;
    for (const auto& listener : *list)
        listener(priority);
}

} // namespace Kiv::Tweening
