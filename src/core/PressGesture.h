#pragma once

#include "core/Gesture.h"

namespace Zenvar
{

// A single finger lifted inside an enabled element: sends PressEvent.
class PressGesture final : public Gesture
{
public:
    GestureState Update(GestureUpdatePhase phase, Touch* primary, TouchManager::TouchSegment touches) override;
};

} // namespace Zenvar
