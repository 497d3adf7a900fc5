#pragma once

#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// An axis-aligned box of floats held as centre and extents (half sizes).
struct Bounds
{
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // From a centre and a full size.
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }

    static Bounds FromMinMax(Vector3 min, Vector3 max) { return Bounds((min + max) * 0.5f, max - min); }

    friend bool operator==(const Bounds& a, const Bounds& b)
    {
        return a.center == b.center && a.extents == b.extents;
    }
};

} // namespace Zenvar::Engine
