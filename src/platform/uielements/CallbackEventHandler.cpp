/*
 * Keeps an element's callbacks, default actions and manipulators, and runs the first two for
 * events. Registration ends in AddEntry and RemoveEntry, which also count the entries per phase,
 * and InvokeCallbacks runs those that match the event's type and phase. A callback may register or
 * unregister others while the list is being walked, so a removal then only empties its entry, and
 * the outermost run compacts the list.
 */
#include "platform/uielements/CallbackEventHandler.h"

#include "platform/uielements/EventDispatcher.h"
#include "platform/uielements/Manipulator.h"
#include "platform/uielements/VisualElement.h"

#include <algorithm>

namespace Zenvar::UIElements
{

CallbackEventHandler::CallbackEventHandler() = default;

CallbackEventHandler::~CallbackEventHandler()
{
    // Manipulators are shared, so one may outlive this handler; each is told before the list goes.
    for (auto& m : _manipulators)
        m->Orphan();
}

void CallbackEventHandler::AddEntry(int64_t typeId, TrickleDown phase, std::shared_ptr<ICallback> callback)
{
    _entries.push_back(Entry{typeId, phase, std::move(callback)});
    (phase == TrickleDown::TrickleDown ? _trickleCount : _bubbleCount)++;
}

void CallbackEventHandler::RemoveEntry(size_t index)
{
    // The count drops at once even if the entry stays until Compact. FindCallback skips emptied
    // entries, so none is subtracted twice.
    Entry& e = _entries[index];
    (e.phase == TrickleDown::TrickleDown ? _trickleCount : _bubbleCount)--;
    // Erasing during a run would shift the entries: with the loop at index 1, erasing entry 0
    // moves entry 2 into slot 1, and the loop would step over it.
    if (_invoking > 0)
    {
        // The loop in progress skips it; the list is compacted afterwards.
        e.callback.reset();
        _needsCompact = true;
    }
    else
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CallbackEventHandler::Compact()
{
    std::erase_if(_entries, [](const Entry& e) { return !e.callback; });
    _needsCompact = false;
}

void CallbackEventHandler::SetDefaultEntry(int64_t typeId, std::shared_ptr<ICallback> callback)
{
    for (auto it = _defaultActions.begin(); it != _defaultActions.end(); ++it)
        if (it->first == typeId)
        {
            // A null callback removes the action, which is how SetDefaultAction clears one when
            // given an empty delegate.
            if (callback)
                it->second = std::move(callback);
            else
                _defaultActions.erase(it);
            return;
        }
    if (callback)
        _defaultActions.emplace_back(typeId, std::move(callback));
}

void CallbackEventHandler::InvokeCallbacks(EventBase& e, PropagationPhase phase)
{
    const int64_t type = e.EventTypeId();
    // A depth rather than a flag, because a callback may send another event to this same element;
    // only the outermost run may compact.
    ++_invoking;
    auto run = [&](TrickleDown which) {
        // Callbacks added during the loop wait for the next event.
        const size_t count = _entries.size();
        for (size_t i = 0; i < count && !e.IsImmediatePropagationStopped(); ++i)
        {
            if (_entries[i].typeId != type || _entries[i].phase != which || !_entries[i].callback)
                continue;
            // The copy keeps the callback alive if it unregisters itself, and holds even if a
            // registration reallocates _entries.
            auto callback = _entries[i].callback;
            callback->Invoke(e);
        }
    };
    try
    {
        if (phase == PropagationPhase::TrickleDown || phase == PropagationPhase::AtTarget)
            run(TrickleDown::TrickleDown);
        if (phase == PropagationPhase::BubbleUp || phase == PropagationPhase::AtTarget)
            run(TrickleDown::NoTrickleDown);
    }
    catch (...)
    {
        // The same bookkeeping as on the normal way out; otherwise the depth would stay above zero
        // and removed entries would never be compacted.
        if (--_invoking == 0 && _needsCompact)
            Compact();
        throw;
    }
    if (--_invoking == 0 && _needsCompact)
        Compact();
}

void CallbackEventHandler::InvokeDefaultAction(EventBase& e)
{
    for (auto& [type, action] : _defaultActions)
        if (type == e.EventTypeId())
        {
            // The action may replace or clear itself while it runs, hence the copy and the return
            // straight after the call.
            auto keep = action;
            keep->Invoke(e);
            return;
        }
}

void CallbackEventHandler::SendEvent(EventBase& e)
{
    auto* self = dynamic_cast<VisualElement*>(this);
    EventDispatcher::Dispatch(e, self);
}

void CallbackEventHandler::AddManipulator(std::shared_ptr<Manipulator> manipulator)
{
    if (!manipulator)
        return;
    if (std::find(_manipulators.begin(), _manipulators.end(), manipulator) != _manipulators.end())
        return;
    _manipulators.push_back(manipulator);
    manipulator->SetTarget(dynamic_cast<VisualElement*>(this));
}

void CallbackEventHandler::RemoveManipulator(Manipulator* manipulator)
{
    auto it = std::find_if(_manipulators.begin(), _manipulators.end(),
                           [&](const auto& m) { return m.get() == manipulator; });
    if (it == _manipulators.end())
        return;
    // The list may hold the last reference, so this one keeps the manipulator alive until
    // SetTarget has returned.
    auto keep = *it;
    _manipulators.erase(it);
    keep->SetTarget(nullptr);
}

} // namespace Zenvar::UIElements
