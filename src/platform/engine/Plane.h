#pragma once

#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

#include <cmath>
#include <optional>

namespace Zenvar::Engine
{

// An infinite plane: the points p with Dot(normal, p) + distance == 0.
struct Plane
{
    Vector3 normal = Vector3::Up();
    float distance = 0;

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint)
        : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, inPoint))
    {
    }

    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0; }
    Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }

    // The distance along the ray to the plane, when the ray meets it in front of its origin.
    std::optional<float> Raycast(const Ray& ray) const
    {
        float denominator = Vector3::Dot(ray.direction, normal);
        float numerator = -Vector3::Dot(ray.origin, normal) - distance;
        if (std::fabs(denominator) < 1e-12f)
            return std::nullopt;
        float enter = numerator / denominator;
        if (enter < 0)
            return std::nullopt;
        return enter;
    }
};

} // namespace Zenvar::Engine
