#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/TouchPhase.h"

namespace Zenvar::Engine
{

// One finger as the platform reports it for a frame: its index among the fingers,
// its phase, its position in screen pixels with the origin at the bottom-left, and
// the time of its last event in seconds since start-up.
struct PlatformTouch
{
    int fingerIndex = 0;
    TouchPhase phase = TouchPhase::None;
    Vector2 position;
    double time = 0;
};

} // namespace Zenvar::Engine
