#pragma once

#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// A point found on the navigation mesh.
struct NavMeshHit
{
    Vector3 position;
    float distance = 0;
    // The area of the polygon the point lies on, and its mask bit.
    int area = 0;
    int mask = 0;
};

} // namespace Zenvar::Engine
