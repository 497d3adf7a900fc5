#pragma once

#include "platform/base/Delegate.h"
#include "platform/uielements/EventBase.h"

#include <memory>
#include <vector>

namespace Zenvar::UIElements
{

class Manipulator;

// What an element does with events: its callbacks per event type and phase, its
// replaceable default actions, and the manipulators attached to it. Callbacks are
// matched for removal by target and method (or by the same closure).
class CallbackEventHandler
{
public:
    CallbackEventHandler();
    virtual ~CallbackEventHandler();
    CallbackEventHandler(const CallbackEventHandler&) = delete;
    CallbackEventHandler& operator=(const CallbackEventHandler&) = delete;

    template <class T> using Callback = Delegate<void(T&)>;

    // A callback registered twice in the same phase is kept once.
    template <class T> void RegisterCallback(const Callback<T>& callback, TrickleDown phase = TrickleDown::NoTrickleDown)
    {
        if (FindCallback<T>(callback, phase) >= 0)
            return;
        AddEntry(T::TypeId(), phase, std::make_shared<TypedCallback<T>>(callback));
    }
    template <class T>
    void UnregisterCallback(const Callback<T>& callback, TrickleDown phase = TrickleDown::NoTrickleDown)
    {
        int index = FindCallback<T>(callback, phase);
        if (index >= 0)
            RemoveEntry(static_cast<size_t>(index));
    }
    template <class T> bool HasCallback(const Callback<T>& callback, TrickleDown phase = TrickleDown::NoTrickleDown) const
    {
        return FindCallback<T>(callback, phase) >= 0;
    }

    // The action taken at the target after propagation unless the default was
    // prevented. Setting one replaces the one before (built-in elements set theirs
    // when made; callers may replace them).
    template <class T> void SetDefaultAction(const Callback<T>& action)
    {
        SetDefaultEntry(T::TypeId(), action ? std::make_shared<TypedCallback<T>>(action) : nullptr);
    }

    // Sends the event to this element: trickle-down, at target, bubble-up, default action.
    void SendEvent(EventBase& e);

    // Manipulators live as long as they are attached.
    void AddManipulator(std::shared_ptr<Manipulator> manipulator);
    void RemoveManipulator(Manipulator* manipulator);
    const std::vector<std::shared_ptr<Manipulator>>& Manipulators() const { return _manipulators; }

    // Internal, for the dispatcher.
    bool HasTrickleDownHandlers() const { return _trickleCount > 0; }
    bool HasBubbleUpHandlers() const { return _bubbleCount > 0; }
    void InvokeCallbacks(EventBase& e, PropagationPhase phase);
    void InvokeDefaultAction(EventBase& e);
    int CallbackCount() const { return _trickleCount + _bubbleCount; }

private:
    struct ICallback
    {
        virtual ~ICallback() = default;
        virtual void Invoke(EventBase& e) = 0;
    };
    template <class T> struct TypedCallback final : ICallback
    {
        explicit TypedCallback(Callback<T> d) : delegate(std::move(d)) {}
        void Invoke(EventBase& e) override { delegate(static_cast<T&>(e)); }
        Callback<T> delegate;
    };
    struct Entry
    {
        int64_t typeId;
        TrickleDown phase;
        std::shared_ptr<ICallback> callback; // null once removed during a dispatch
    };

    template <class T> int FindCallback(const Callback<T>& callback, TrickleDown phase) const
    {
        for (size_t i = 0; i < _entries.size(); ++i)
        {
            const Entry& e = _entries[i];
            if (e.typeId == T::TypeId() && e.phase == phase && e.callback &&
                static_cast<TypedCallback<T>*>(e.callback.get())->delegate == callback)
                return static_cast<int>(i);
        }
        return -1;
    }
    void AddEntry(int64_t typeId, TrickleDown phase, std::shared_ptr<ICallback> callback);
    void RemoveEntry(size_t index);
    void SetDefaultEntry(int64_t typeId, std::shared_ptr<ICallback> callback);
    void Compact();

    std::vector<Entry> _entries;
    std::vector<std::pair<int64_t, std::shared_ptr<ICallback>>> _defaultActions;
    std::vector<std::shared_ptr<Manipulator>> _manipulators;
    int _trickleCount = 0;
    int _bubbleCount = 0;
    int _invoking = 0;
    bool _needsCompact = false;
};

} // namespace Zenvar::UIElements
