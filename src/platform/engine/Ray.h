#pragma once

#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// A half-line from an origin along a unit direction.
struct Ray
{
    Vector3 origin;
    Vector3 direction = Vector3::Forward();

    Ray() = default;
    // The direction is normalised.
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.Normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace Zenvar::Engine
