#pragma once

#include "core/Gesture.h"
#include "core/GestureEvents.h"

namespace Zenvar
{

// One finger lifted while moving in a direction at a minimum speed (points per
// second) faster than across it: sends SwipeEvent.
class SwipeGesture final : public Gesture
{
public:
    using Direction = SwipeDirection;

    SwipeGesture(Direction direction, float minVelocity) : _direction(direction), _minVelocity(minVelocity) {}

    void Reset() override;
    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches) override;

private:
    Direction _direction;
    float _minVelocity;
    Engine::Vector2 _lastVelocity;
};

} // namespace Zenvar
