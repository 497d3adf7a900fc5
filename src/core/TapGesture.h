#pragma once

#include "core/Gesture.h"

namespace Zenvar
{

// A single finger lifted within 0.2 s and less than 5 points from where it went down:
// sends TapEvent (wherever it is lifted).
class TapGesture final : public Gesture
{
public:
    static constexpr float CancelThreshold = 5;
    static constexpr float DurationThreshold = 0.2f;

    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches) override;

private:
    Engine::Vector2 _start;
    float _startTime = 0;
};

} // namespace Zenvar
