#pragma once

#include "platform/engine/Vector3.h"

#include <cmath>

namespace Zenvar::Engine
{

// A rotation in the world's left-handed, Y-up space. Euler angles are applied in
// Z, X, Y order (roll, then pitch, then yaw), as the engine defines them.
struct Quaternion
{
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Degrees about X, Y and Z; z is applied first, then x, then y.
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // The rotation whose forward (z) axis points along `forward` and whose up axis lies
    // in the plane of `forward` and `upwards`. A zero forward gives the identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::Up());

    // The rotation that turns direction `from` onto direction `to` by the shortest arc.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The inverse rotation (the conjugate of a unit quaternion).
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    Quaternion Normalized() const;
    // Spherical interpolation along the shorter arc; t is clamped to 0..1.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Turns `from` toward `to` by at most `maxDegreesDelta`.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Euler angles in degrees (each 0..360) that Euler() turns back into this rotation.
    Vector3 EulerAngles() const;
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    friend Quaternion operator*(const Quaternion& a, const Quaternion& b);
    friend Vector3 operator*(const Quaternion& rotation, Vector3 point);
    // Equal when both describe the same rotation (up to float error and sign).
    friend bool operator==(const Quaternion& a, const Quaternion& b)
    {
        return std::fabs(Dot(a, b)) > 0.999999f;
    }
};

} // namespace Zenvar::Engine
