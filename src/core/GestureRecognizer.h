#pragma once

#include "core/Gesture.h"
#include "platform/uielements/Manipulator.h"
#include "platform/uielements/PointerEvents.h"

#include <memory>
#include <vector>

namespace Zenvar
{

// An element behaviour holding a chain of gestures. A pointer-down on its element
// (seen on the way down when it is a priority recognizer, else on the way up) makes
// the gesture manager track it; the manager then drives the chain with every touch
// update until the fingers lift, a gesture is recognized or another recognizer
// claims the touches.
class GestureRecognizer : public UIElements::Manipulator
{
public:
    explicit GestureRecognizer(bool isPriority);
    ~GestureRecognizer() override;

    // Appends a gesture to the chain; a gesture already in a recognizer is refused.
    GestureRecognizer& Add(std::shared_ptr<Gesture> gesture);

    Gesture* First() const { return _first; }
    Gesture* Last() const { return _last; }
    bool IsTracked() const { return _isTracked; }
    void SetTracked(bool tracked) { _isTracked = tracked; }
    bool IsPriority() const { return _isPriority; }
    bool IsEnabled() const { return _isEnabled; }
    void SetEnabled(bool enabled) { _isEnabled = enabled; }

    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches);
    // Every undecided gesture becomes Ignore and is cancelled.
    void CancelGestures();

protected:
    void RegisterCallbacksOnTarget() override;
    void UnregisterCallbacksFromTarget() override;

private:
    void OnPointerDown(UIElements::PointerDownEvent& e);
    UIElements::TrickleDown Phase() const;

    std::vector<std::shared_ptr<Gesture>> _gestures;
    Gesture* _first = nullptr;
    Gesture* _last = nullptr;
    bool _isTracked = false;
    bool _isPriority;
    bool _isEnabled = true;
    UIElements::CallbackEventHandler::Callback<UIElements::PointerDownEvent> _onPointerDown;
};

} // namespace Zenvar
