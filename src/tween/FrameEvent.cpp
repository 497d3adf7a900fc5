#include "tween/FrameEvent.h"

#include <algorithm>

namespace Kiv::Tweening
{

void FrameEvent::AddListener(const Listener& listener)
{
    auto old = _listeners.load();
    for (;;)
    {
        auto next = std::make_shared<List>(old ? *old : List{});
        next->push_back(listener);
        std::shared_ptr<const List> replacement = std::move(next);
        if (_listeners.compare_exchange_weak(old, replacement))
            return;
    }
}

void FrameEvent::RemoveListener(const Listener& listener)
{
    auto old = _listeners.load();
    for (;;)
    {
        if (!old)
            return;
        auto it = std::find(old->rbegin(), old->rend(), listener);
        if (it == old->rend())
            return;
        std::shared_ptr<const List> replacement;
        if (old->size() > 1)
        {
            auto next = std::make_shared<List>(*old);
            next->erase(next->begin() + (std::distance(it, old->rend()) - 1));
            replacement = std::move(next);
        }
        if (_listeners.compare_exchange_weak(old, replacement))
            return;
    }
}

bool FrameEvent::HasListeners() const
{
    auto list = _listeners.load();
    return list && !list->empty();
}

void FrameEvent::Raise(int priority) const
{
    auto list = _listeners.load();
    if (!list)
        return;
    for (const auto& listener : *list)
        listener(priority);
}

} // namespace Kiv::Tweening
