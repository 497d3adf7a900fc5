#pragma once

#include "core/Gesture.h"
#include "core/GestureEvents.h"

namespace Zenvar
{

// One finger held still for 0.5 s: began, possible on every update before, then
// success; any other end sends the failure with its reason.
class LongPressGesture final : public Gesture
{
public:
    static constexpr float CancelThreshold = 5;
    static constexpr float DurationThreshold = 0.5f;
    using FailReason = LongPressFailReason;

    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches) override;
    void Cancel() override;

private:
    void SendFailure(FailReason reason);
    float Progress() const;

    Engine::Vector2 _startPosition;
    double _startTime = 0;
    Engine::Vector2 _lastPosition;
};

} // namespace Zenvar
