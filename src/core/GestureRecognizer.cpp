/*
 * Runs a chain of gestures as one unit for the gesture manager. A pointer-down on the element asks
 * the manager to track the recognizer, and the manager then calls Update with each phase. The
 * order of Add is the order of precedence, since Update stops at the first gesture that tracks or
 * recognizes.
 */
#include "core/GestureRecognizer.h"

#include "core/GestureManager.h"
#include "platform/base/Exceptions.h"

namespace Zenvar
{

GestureRecognizer::GestureRecognizer(bool isPriority)
    : _isPriority(isPriority), _onPointerDown(this, &GestureRecognizer::OnPointerDown)
{
}

// The manager keeps a plain pointer to a tracked recognizer, so it must let go here. It may
// already be gone at shutdown.
GestureRecognizer::~GestureRecognizer()
{
    if (auto* manager = GestureManager::Instance())
        manager->Forget(*this);
}

// The vector shares ownership; the chain itself is linked by plain pointers. A null gesture is
// refused too.
GestureRecognizer& GestureRecognizer::Add(std::shared_ptr<Gesture> gesture)
{
    if (!gesture || gesture->_recognizer)
        throw ArgumentException("Gesture has already been added to a GestureRecognizer");
    gesture->_recognizer = this;
    if (_last)
        _last->_next = gesture.get();
    else
        _first = gesture.get();
    _last = gesture.get();
    _gestures.push_back(std::move(gesture));
    return *this;
}

UIElements::TrickleDown GestureRecognizer::Phase() const
{
    return _isPriority ? UIElements::TrickleDown::TrickleDown : UIElements::TrickleDown::NoTrickleDown;
}

void GestureRecognizer::RegisterCallbacksOnTarget()
{
    Target()->RegisterCallback<UIElements::PointerDownEvent>(_onPointerDown, Phase());
}

void GestureRecognizer::UnregisterCallbacksFromTarget()
{
    // A recognizer leaving its element stops being tracked for it.
    if (auto* manager = GestureManager::Instance())
        manager->Forget(*this);
    // The phase must match the one used to register; it does, because _isPriority is set only in
    // the constructor.
    Target()->UnregisterCallback<UIElements::PointerDownEvent>(_onPointerDown, Phase());
}

void GestureRecognizer::OnPointerDown(UIElements::PointerDownEvent&)
{
    if (!_isEnabled)
        return;
    if (auto* manager = GestureManager::Instance())
        manager->Track(*this);
}

GestureState GestureRecognizer::Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches)
{
    if (!_isEnabled)
        return GestureState::Ignore;
    // The whole chain is reset before any gesture is updated, because the loop below can return
    // before reaching the later ones.
    if (phase == GestureUpdatePhase::Began)
        for (Gesture* g = _first; g; g = g->Next())
            g->Reset();
    for (Gesture* g = _first; g; g = g->Next())
    {
        if (g->State() == GestureState::Recognized)
            return GestureState::Recognized;
        if (g->State() == GestureState::Possible || g->State() == GestureState::Tracking)
        {
            GestureState s = g->Update(phase, primary, touches);
            // Nothing may stay undecided once the fingers are up. A Possible or Tracking answer
            // becomes Ignore, which also lets the next gesture in the chain have its turn.
            if (s != GestureState::Recognized && phase == GestureUpdatePhase::Ended)
                s = GestureState::Ignore;
            g->SetState(s);
        }
        if (g->State() == GestureState::Tracking || g->State() == GestureState::Recognized)
            return g->State();
    }
    // Returned even when every gesture has failed, so the recognizer stays tracked until the round
    // ends.
    return GestureState::Possible;
}

void GestureRecognizer::CancelGestures()
{
    for (Gesture* g = _first; g; g = g->Next())
    {
        if (g->State() == GestureState::Possible || g->State() == GestureState::Tracking)
        {
            // The state changes before Cancel because Cancel can send an event; a handler that
            // cancels again then finds this gesture already decided.
            g->SetState(GestureState::Ignore);
            g->Cancel();
        }
    }
}

} // namespace Zenvar
