/*
 * Value-type 3D arithmetic, with the geometric helpers built on the dot product, cross product and
 * squared length defined here. Comparisons work on squared lengths where they can, and a root is
 * taken only once a real length is needed. Degenerate input such as a zero vector is caught before
 * a division in normalizing, projecting and measuring angles, but operator/ divides by whatever it
 * is given.
 */
#pragma once

#include <cmath>

namespace Zenvar::Engine
{

// A 3D vector of floats in the world's left-handed, Y-up space (z points forward).
// Equality is approximate, as the engine's is: the squared length of the difference
// below 1e-10.
struct Vector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        // The order of the operands sets the sign: Right x Up gives (0, 0, 1), which is Forward,
        // and Up x Right gives its negative.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // The unit vector in the same direction; the zero vector for very short vectors.
    Vector3 Normalized() const
    {
        float m = Magnitude();
        if (m > 1e-5f)
            return {x / m, y / m, z / m};
        return Zero();
    }

    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(Vector3 a, Vector3 b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // Unclamped linear interpolation is LerpUnclamped; Lerp clamps t to 0..1.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t)
    {
        // t outside 0..1 extrapolates: from x = 0 to x = 10, t = 1.5 gives 15.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    // Moves `current` toward `target` by at most `maxDistanceDelta`, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
    {
        Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float sq = d.SqrMagnitude();
        // The zero test prevents a division by zero below. The sign of the step is tested
        // separately because squaring loses it: a negative step must move away from the target,
        // not snap to it. From x = 0 toward x = 10, a step of 3 gives 3 and a step of -3 gives -3.
        if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float m = std::sqrt(sq);
        return {current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta,
                current.z + d.z / m * maxDistanceDelta};
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength)
    {
        float sq = v.SqrMagnitude();
        // A zero vector with any limit returns here, so the division below has a nonzero length.
        // (3, 4, 0) limited to 2.5 has length 5 and becomes (1.5, 2, 0).
        if (sq <= maxLength * maxLength)
            return v;
        float m = std::sqrt(sq);
        return {v.x / m * maxLength, v.y / m * maxLength, v.z / m * maxLength};
    }
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal)
    {
        float sq = Dot(onNormal, onNormal);
        if (sq < 1e-15f)
            return Zero();
        // Dividing by the squared length means `onNormal` need not be a unit vector. Projecting
        // (2, 3, 0) on (0, 2, 0) gives d = 6 / 4 = 1.5 and the result (0, 3, 0).
        float d = Dot(v, onNormal) / sq;
        return {onNormal.x * d, onNormal.y * d, onNormal.z * d};
    }
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal)
    {
        // Removing the part along the normal leaves the part in the plane. A near-zero normal
        // projects to zero, so `v` comes back unchanged.
        Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // The unsigned angle between two vectors in degrees (0 for a zero vector).
    static float Angle(Vector3 from, Vector3 to)
    {
        float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < 1e-15f)
            return 0;
        float c = Dot(from, to) / denominator;
        // Rounding can push the cosine of parallel vectors slightly beyond 1 or -1, where acos
        // returns NaN.
        c = c < -1 ? -1 : (c > 1 ? 1 : c);
        return std::acos(c) * 57.29578f;
    }
    // The angle about `axis` that turns `from` to `to`, negative when clockwise seen along the axis.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis)
    {
        float angle = Angle(from, to);
        // Only the sign of the dot product counts, so the axis may have any nonzero length. About
        // Forward, Right to Up is +90 and Up to Right is -90. When the product is zero, as for
        // exactly opposite vectors, the angle stays positive.
        return Dot(axis, Cross(from, to)) < 0 ? -angle : angle;
    }
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float d) { return *this = *this * d; }
    friend bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

} // namespace Zenvar::Engine
