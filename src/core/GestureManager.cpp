/*
 * Decides which recognizer owns the current touches. A pointer-down adds a recognizer through
 * Track and gives it a Began step; after that each touch update steps the list in order. A step
 * that returns Tracking drops the other recognizers and takes over their captures, while
 * Recognized drops them all. Lifting the fingers ends the round and empties the list. The list
 * holds plain pointers, so a recognizer must be forgotten before it is destroyed.
 */
#include "core/GestureManager.h"

#include "core/GestureRecognizer.h"
#include "platform/engine/Debug.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/VisualElement.h"

#include <algorithm>

namespace Zenvar
{

GestureManager::GestureManager() : _onTouchesUpdated(this, &GestureManager::OnTouchesUpdated) {}

// The handler is removed only if the remembered touch manager is still the current instance;
// otherwise the pointer may be stale.
GestureManager::~GestureManager()
{
    if (_touchManager && TouchManager::Instance() == _touchManager)
        _touchManager->RemoveTouchesUpdated(_onTouchesUpdated);
}

// Needs the touch manager to be loaded already. Without it an error is logged, the pointer stays
// null and Track does nothing.
Task<> GestureManager::LoadAsync(AsyncContext)
{
    _touchManager = TouchManager::Instance();
    if (!_touchManager)
        Engine::Debug::LogError("GestureManager: the touch manager is not loaded");
    else
        _touchManager->AddTouchesUpdated(_onTouchesUpdated);
    co_return;
}

void GestureManager::Unload()
{
    if (_touchManager)
        _touchManager->RemoveTouchesUpdated(_onTouchesUpdated);
    _touchManager = nullptr;
    // Clearing the flags matters: Track gives a Began step only to a recognizer that is not
    // flagged as tracked.
    for (auto* r : _tracked)
        r->SetTracked(false);
    _tracked.clear();
}

TouchManager* GestureManager::Touches() const { return _touchManager; }

void GestureManager::Track(GestureRecognizer& recognizer)
{
    if (!_touchManager)
        return;
    if (!recognizer.IsTracked())
    {
        _touchManager->UpdateImmediately(false);
        _tracked.push_back(&recognizer);
        recognizer.SetTracked(true);
        Step(recognizer, GestureUpdatePhase::Began);
    }
    // Also runs for a recognizer that is already tracked, so a second finger's touch is captured
    // without restarting the gestures.
    CaptureTouches(recognizer.Target(), false);
}

// Unlike Untrack, this does not cancel the gestures, so a long press in progress sends no failure
// event.
void GestureManager::Forget(GestureRecognizer& recognizer)
{
    auto it = std::find(_tracked.begin(), _tracked.end(), &recognizer);
    if (it == _tracked.end())
        return;
    recognizer.SetTracked(false);
    ReleaseTouches(recognizer.Target());
    _tracked.erase(std::find(_tracked.begin(), _tracked.end(), &recognizer));
}

void GestureManager::OnTouchesUpdated(Touch* primary, TouchManager::TouchSegment touches)
{
    if (touches.empty())
        return;
    // One finger lifting does not end the round while the primary touch is still down.
    bool up = !primary || primary->IsDone() ||
              std::all_of(touches.begin(), touches.end(), [](const Touch* t) { return t->IsDone(); });
    const auto phase = up ? GestureUpdatePhase::Ended : GestureUpdatePhase::Update;
    // A step can shrink the list; the walk goes on by position.
    for (size_t i = 0; i < _tracked.size(); ++i)
        if (Step(*_tracked[i], phase) == GestureState::Recognized)
            break;
    if (up)
        Untrack(nullptr);
    else
        std::erase_if(_tracked, [](GestureRecognizer* r) { return !r->IsTracked(); });
}

GestureState GestureManager::Step(GestureRecognizer& recognizer, GestureUpdatePhase phase)
{
    // An entry whose flag was cleared during this pass can still be in the list.
    if (!recognizer.IsTracked())
        return GestureState::Ignore;
    _touchManager->UpdateImmediately(false);
    Touch* primary = _touchManager->PrimaryTouch();
    auto touches = _touchManager->Touches();
    GestureState result;
    try
    {
        result = recognizer.Update(phase, primary, touches);
    }
    catch (const std::exception& e)
    {
        // A throwing gesture does not stop the others; its recognizer stays tracked and is stepped
        // again on the next update.
        Engine::Debug::LogException(e);
        return GestureState::Ignore;
    }
    if (result == GestureState::Tracking)
    {
        // The losers release their captures first, then the winner takes every touch. With three
        // recognizers, if the second returns Tracking the list shrinks to one entry and the
        // caller's walk ends.
        Untrack(&recognizer);
        CaptureTouches(recognizer.Target(), true);
    }
    else if (result == GestureState::Recognized)
        Untrack(nullptr);
    return result;
}

// Drops all recognizers but keep; null drops all. It walks backwards so that erasing an entry does
// not shift those still to be visited.
void GestureManager::Untrack(GestureRecognizer* keep)
{
    for (size_t i = _tracked.size(); i-- > 0;)
    {
        // A handler may have removed several entries, leaving the index past the end.
        if (i >= _tracked.size())
            continue;
        GestureRecognizer* r = _tracked[i];
        if (r == keep)
            continue;
        if (r->IsTracked())
            r->CancelGestures();
        r->SetTracked(false);
        ReleaseTouches(r->Target());
        // Cancelling can send events whose handlers change the list.
        auto it = std::find(_tracked.begin(), _tracked.end(), r);
        if (it != _tracked.end())
            _tracked.erase(it);
    }
}

void GestureManager::CaptureTouches(UIElements::VisualElement* element, bool force)
{
    if (!element || !element->GetPanel() || !_touchManager)
        return;
    auto& handler = element->GetPanel()->EventHandler();
    for (Touch* touch : _touchManager->Touches())
    {
        UIElements::VisualElement* holder = handler.GetCapturingElement(touch->Id());
        // Without force, a touch held by a descendant stays there, so an inner recognizer keeps
        // its claim against an outer one. With force, only touches the element already holds are
        // skipped.
        if (holder == element || (!force && holder && element->Contains(holder)))
            continue;
        handler.CapturePointer(element, touch->Id());
    }
}

void GestureManager::ReleaseTouches(UIElements::VisualElement* element)
{
    if (!element || !element->GetPanel() || !_touchManager)
        return;
    auto& handler = element->GetPanel()->EventHandler();
    // Releases only what this element still holds; a capture that has passed to another element is
    // left alone.
    for (Touch* touch : _touchManager->Touches())
        if (handler.GetCapturingElement(touch->Id()) == element)
            handler.ReleasePointer(element, touch->Id());
}

} // namespace Zenvar
