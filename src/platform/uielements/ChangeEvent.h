/*
 * Carries the old and new value of a change in a pooled event, which GetPooled fills for the
 * sender.
 */
#pragma once

#include "platform/uielements/EventBase.h"

namespace Zenvar::UIElements
{

// A field's value changed; it bubbles.
template <class TValue> class ChangeEvent final : public PooledEvent<ChangeEvent<TValue>>
{
public:
    ChangeEvent() : PooledEvent<ChangeEvent<TValue>>(true, true) {}

    TValue previousValue{};
    TValue newValue{};

    static EventPtr<ChangeEvent> GetPooled(TValue previous, TValue next)
    {
        auto e = PooledEvent<ChangeEvent<TValue>>::GetPooled();
        e->previousValue = std::move(previous);
        e->newValue = std::move(next);
        return e;
    }
    // Puts both values back to their defaults, so that a reused event does not carry those of an
    // earlier change.
    void Reset()
    {
        previousValue = TValue{};
        newValue = TValue{};
    }
};

} // namespace Zenvar::UIElements
