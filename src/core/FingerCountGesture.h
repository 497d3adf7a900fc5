#pragma once

#include "core/Gesture.h"

namespace Zenvar
{

// Tells when the number of fingers reaches and leaves a required count; it never
// decides, so the rest of its chain keeps running.
class FingerCountGesture final : public Gesture
{
public:
    explicit FingerCountGesture(int requiredCount) : _requiredCount(requiredCount) {}

    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches) override;

private:
    int32_t _requiredCount;
    int32_t _lastCount = 0;
};

} // namespace Zenvar
