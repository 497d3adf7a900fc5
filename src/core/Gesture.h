#pragma once

#include "core/GestureState.h"
#include "core/GestureUpdatePhase.h"
#include "core/TouchManager.h"
#include "platform/uielements/VisualElement.h"

#include <cstdint>

namespace Zenvar
{

class GestureRecognizer;

// One gesture of a recognizer's chain. The recognizer and the gesture manager write
// its state; the gesture's update decides it.
class Gesture
{
public:
    virtual ~Gesture() = default;

    GestureRecognizer* Recognizer() const { return _recognizer; }
    Gesture* Next() const { return _next; }
    int32_t StartFrame() const { return _startFrame; }
    GestureState State() const { return _state; }
    void SetState(GestureState state) { _state = state; }
    // The recognizer's element.
    UIElements::VisualElement* Target() const;

    virtual void Reset();
    virtual void Cancel() {}
    virtual GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches);

protected:
    void SetStartFrame(int32_t frame) { _startFrame = frame; }
    static int32_t CurrentFrame();
    // Real time since start-up, unaffected by time scaling.
    static double Now();
    // Sends a gesture event to the recognizer's element.
    template <class T> void Send(T& e);

private:
    friend class GestureRecognizer;
    GestureRecognizer* _recognizer = nullptr;
    Gesture* _next = nullptr;
    int32_t _startFrame = 0;
    GestureState _state = GestureState::Possible;
};

template <class T> void Gesture::Send(T& e)
{
    if (auto* target = Target())
        target->SendEvent(e);
}

} // namespace Zenvar
