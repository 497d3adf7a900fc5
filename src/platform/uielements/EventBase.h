#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;

// Where an event is on its way: down from the root, at its target, up to the root,
// or at the target's default action after propagation.
enum class PropagationPhase : uint8_t
{
    None,
    TrickleDown,
    AtTarget,
    DefaultActionAtTarget,
    BubbleUp,
    DefaultAction,
};

// In which phase a callback is registered: on the way down, or at the target and on
// the way up.
enum class TrickleDown : uint8_t
{
    NoTrickleDown = 0,
    TrickleDown = 1,
};

// The base of every UI event: target, phase, propagation and default-action flags.
// Events are taken from a pool per type and go back to it when their handle ends.
class EventBase
{
public:
    virtual ~EventBase() = default;

    virtual int64_t EventTypeId() const = 0;

    VisualElement* Target() const { return _target; }
    void SetTarget(VisualElement* target) { _target = target; }
    VisualElement* CurrentTarget() const { return _currentTarget; }
    PropagationPhase Phase() const { return _phase; }

    bool Bubbles() const { return _bubbles; }
    bool TricklesDown() const { return _tricklesDown; }
    // Input events are not delivered to disabled elements.
    bool IgnoresDisabled() const { return _ignoresDisabled; }

    void StopPropagation() { _propagationStopped = true; }
    void StopImmediatePropagation()
    {
        _propagationStopped = true;
        _immediatePropagationStopped = true;
    }
    void PreventDefault() { _defaultPrevented = true; }
    bool IsPropagationStopped() const { return _propagationStopped; }
    bool IsImmediatePropagationStopped() const { return _immediatePropagationStopped; }
    bool IsDefaultPrevented() const { return _defaultPrevented; }
    bool Dispatched() const { return _dispatched; }

    // Seconds since start-up, set when the event is taken from its pool.
    double Timestamp() const { return _timestamp; }
    void SetTimestamp(double t) { _timestamp = t; }

    // Internal: the dispatcher's bookkeeping.
    void SetCurrentTarget(VisualElement* element) { _currentTarget = element; }
    void SetPhase(PropagationPhase phase) { _phase = phase; }
    void MarkDispatched() { _dispatched = true; }
    void ResetPropagationFlags()
    {
        _propagationStopped = false;
        _immediatePropagationStopped = false;
    }

protected:
    EventBase(bool bubbles, bool tricklesDown, bool ignoresDisabled)
        : _bubblesDefault(bubbles), _tricklesDownDefault(tricklesDown), _ignoresDisabledDefault(ignoresDisabled)
    {
        ResetBase();
    }
    void ResetBase()
    {
        _target = nullptr;
        _currentTarget = nullptr;
        _phase = PropagationPhase::None;
        _bubbles = _bubblesDefault;
        _tricklesDown = _tricklesDownDefault;
        _ignoresDisabled = _ignoresDisabledDefault;
        _propagationStopped = _immediatePropagationStopped = _defaultPrevented = _dispatched = false;
        _timestamp = 0;
    }
    static int64_t NextTypeId();
    static double Now();

private:
    VisualElement* _target = nullptr;
    VisualElement* _currentTarget = nullptr;
    PropagationPhase _phase = PropagationPhase::None;
    bool _bubblesDefault, _tricklesDownDefault, _ignoresDisabledDefault;
    bool _bubbles = false, _tricklesDown = false, _ignoresDisabled = false;
    bool _propagationStopped = false, _immediatePropagationStopped = false, _defaultPrevented = false;
    bool _dispatched = false;
    double _timestamp = 0;
};

template <class T> class PooledEvent;

// Gives a pooled event back to its pool.
template <class T> struct EventReturner
{
    void operator()(T* e) const { PooledEvent<T>::Release(e); }
};

template <class T> using EventPtr = std::unique_ptr<T, EventReturner<T>>;

// An event type with its own id and pool. Events are used on the main thread only.
// `Reset()` (when a type has fields of its own) puts them back to their defaults.
template <class T> class PooledEvent : public EventBase
{
public:
    static int64_t TypeId()
    {
        static const int64_t id = NextTypeId();
        return id;
    }
    int64_t EventTypeId() const override { return TypeId(); }

    static EventPtr<T> GetPooled()
    {
        auto& pool = Pool();
        std::unique_ptr<T> e;
        if (!pool.empty())
        {
            e = std::move(pool.back());
            pool.pop_back();
        }
        else
            e = std::make_unique<T>();
        e->SetTimestamp(Now());
        return EventPtr<T>(e.release());
    }

    static size_t PooledCount() { return Pool().size(); }

    static void Release(T* e)
    {
        std::unique_ptr<T> owned(e);
        owned->ResetBase();
        owned->Reset();
        auto& pool = Pool();
        if (pool.size() < 64)
            pool.push_back(std::move(owned));
    }

protected:
    PooledEvent(bool bubbles, bool tricklesDown, bool ignoresDisabled = false)
        : EventBase(bubbles, tricklesDown, ignoresDisabled)
    {
    }
    // Fields of the derived type back to their defaults.
    void Reset() {}

private:
    static std::vector<std::unique_ptr<T>>& Pool()
    {
        static std::vector<std::unique_ptr<T>> pool;
        return pool;
    }
};

} // namespace Zenvar::UIElements
