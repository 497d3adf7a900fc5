#pragma once

#include "platform/base/Delegate.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar
{

// The marker of every signal payload: small records named after what happened.
struct ISignal
{
};

template <class TSignal> using SignalDelegate = Delegate<void(const TSignal&)>;

template <class TSignal = void> class Signal;

// One channel per payload type. Listeners are called synchronously on the
// dispatching thread, in the order they were added, from the list read at the
// start of the dispatch; adding and removing replace the list as a whole under the
// channel's lock, so a dispatch takes no lock and allocates nothing.
template <class TSignal> class Signal
{
    static_assert(std::derived_from<TSignal, ISignal>, "signal payloads derive from ISignal");

public:
    using List = std::vector<SignalDelegate<TSignal>>;

    // No duplicate check: a listener added twice is called twice.
    static void AddListener(const SignalDelegate<TSignal>& handler)
    {
        std::lock_guard lock(s_lock);
        s_dispatchCount.fetch_add(1, std::memory_order_relaxed);
        auto old = s_dispatch.load();
        auto next = std::make_shared<List>();
        if (old)
            *next = *old;
        next->push_back(handler);
        std::shared_ptr<const List> replacement = std::move(next);
        while (!s_dispatch.compare_exchange_weak(old, replacement))
        {
            auto retry = std::make_shared<List>(old ? *old : List{});
            retry->push_back(handler);
            replacement = std::move(retry);
        }
    }

    // Removes the last entry equal to the handler; the count drops even when none is.
    static void RemoveListener(const SignalDelegate<TSignal>& handler)
    {
        std::lock_guard lock(s_lock);
        s_dispatchCount.fetch_sub(1, std::memory_order_relaxed);
        auto old = s_dispatch.load();
        for (;;)
        {
            if (!old)
                return;
            auto it = std::find(old->rbegin(), old->rend(), handler);
            if (it == old->rend())
                return;
            std::shared_ptr<const List> replacement;
            if (old->size() > 1)
            {
                auto next = std::make_shared<List>(*old);
                next->erase(next->begin() + (std::distance(it, old->rend()) - 1));
                replacement = std::move(next);
            }
            if (s_dispatch.compare_exchange_weak(old, replacement))
                return;
        }
    }

    // A listener's exception leaves the dispatch at once; later listeners are skipped.
    static void Dispatch(const TSignal& signal)
    {
        auto list = s_dispatch.load();
        if (!list)
            return;
        for (const auto& listener : *list)
            listener(signal);
    }

    static bool HasListeners() { return s_dispatchCount.load(std::memory_order_relaxed) > 0; }
    static int ListenerCount() { return s_dispatchCount.load(std::memory_order_relaxed); }

private:
    static inline std::mutex s_lock;
    static inline std::atomic<std::shared_ptr<const List>> s_dispatch;
    static inline std::atomic<int> s_dispatchCount{0};
};

// The facade: Signal<>::Dispatch(payload) picks the channel from the payload's type.
template <> class Signal<void>
{
public:
    template <class TSignal> static void AddListener(const SignalDelegate<TSignal>& listener)
    {
        Signal<TSignal>::AddListener(listener);
    }
    template <class TSignal> static void RemoveListener(const SignalDelegate<TSignal>& listener)
    {
        Signal<TSignal>::RemoveListener(listener);
    }
    template <class TSignal> static void Dispatch(const TSignal& signal) { Signal<TSignal>::Dispatch(signal); }

protected:
    Signal() = default;
};

} // namespace Zenvar
