#pragma once

#include "platform/engine/Vector3.h"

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

    friend Quaternion operator*(const Quaternion& a, const Quaternion& b);
    friend Vector3 operator*(const Quaternion& rotation, Vector3 point);
    // Equal when both describe the same rotation (up to float error and sign).
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 0.999999f; }
};

} // namespace Zenvar::Engine
