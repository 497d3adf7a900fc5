#pragma once

#include "platform/base/Delegate.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Kiv::Tweening
{

// The per-frame report of the highest priority among the tweens that ran. Adding
// and removing listeners may happen on any thread: both replace the listener list as
// a whole; raising takes the current list (a short lock to copy its pointer) and
// calls the listeners outside the lock, so a listener may add or remove listeners.
class FrameEvent
{
public:
    using Listener = Zenvar::Delegate<void(int)>;

    void AddListener(const Listener& listener);
    // Removes the last listener equal to this one (same target and method).
    void RemoveListener(const Listener& listener);
    bool HasListeners() const;
    // Calls every listener in the order they were added.
    void Raise(int priority) const;

private:
    using List = std::vector<Listener>;
    std::shared_ptr<const List> Snapshot() const;

    mutable std::mutex _lock;
    std::shared_ptr<const List> _listeners;
};

} // namespace Kiv::Tweening
