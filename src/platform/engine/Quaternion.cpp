/*
 * Builds, combines, blends and takes apart rotations held as quaternions. Angles come in and go
 * out in degrees, and the work between is done in radians. Euler() fixes the order in which the
 * axis turns are multiplied, and EulerAngles() relies on that same order to undo it. The blends
 * first bring both inputs to the same sign, since q and -q are one rotation, and normalise what
 * they return.
 */
#include "platform/engine/Quaternion.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace Zenvar::Engine
{

Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    // The product turns by b first and then by a, so swapping the operands gives a different
    // rotation in general.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, Vector3 v)
{
    // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis)
{
    Vector3 n = axis.Normalized();
    // A quaternion stores half the turn: 90 degrees about Y gives half = 0.785 and the result (0,
    // 0.707, 0, 0.707).
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees)
{
    return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
           AngleAxis(zDegrees, Vector3::Forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f)
        return Identity();
    Vector3 r = Vector3::Cross(upwards, f).Normalized();
    if (r.SqrMagnitude() == 0.0f)
    {
        // Forward parallel to up: any right axis perpendicular to forward serves.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Right(), f).Normalized();
    }
    Vector3 u = Vector3::Cross(f, r);

    // Rotation matrix with columns r, u, f, turned into a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it takes from the diagonal, picked so that
    // it is not near zero. The identity has trace 3, so s = 4 and w = 1; half a turn about Y has
    // trace -1 with m11 = 1 as the largest entry, so s = 4 and y = 1.
    if (trace > 0)
    {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

Quaternion Quaternion::Normalized() const
{
    float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-8f)
        return Identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t)
{
    Quaternion b = bIn;
    float cosTheta = Dot(a, b);
    if (cosTheta < 0)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa, wb;
    if (cosTheta > 0.9995f)
    {
        // Nearly the same rotation: linear interpolation is exact enough and avoids 0/0.
        wa = 1 - t;
        wb = t;
    }
    else
    {
        float theta = std::acos(cosTheta);
        float sinTheta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t)
{
    t = Mathf::Clamp01(t);
    Quaternion b = Dot(a, bIn) < 0 ? Quaternion{-bIn.x, -bIn.y, -bIn.z, -bIn.w} : bIn;
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    float d = std::fabs(Dot(a, b));
    // acos is steep near 1, where rounding alone would show as an angle; turns below about 0.16
    // degrees count as none.
    if (d > 0.999999f)
        return 0;
    return std::acos(std::fmin(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    float angle = Angle(from, to);
    if (angle == 0)
        return to;
    // A step of 30 over an angle of 90 gives t = 1/3; a step larger than the angle is capped at 1
    // and lands on `to`.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    Vector3 f = from.Normalized();
    Vector3 t = to.Normalized();
    if (f.SqrMagnitude() == 0 || t.SqrMagnitude() == 0)
        return Identity();
    float d = Vector3::Dot(f, t);
    // Here 1 + d and the cross product both shrink to almost nothing, so the formula at the end
    // would have no axis to work with.
    if (d < -0.999999f)
    {
        // Opposite directions: half a turn about any perpendicular axis.
        Vector3 axis = Vector3::Cross(Vector3::Right(), f);
        if (axis.SqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(Vector3::Up(), f);
        return AngleAxis(180, axis);
    }
    Vector3 c = Vector3::Cross(f, t);
    // Normalising halves the angle: at 90 degrees c has length 1 and 1 + d is 1, which scales to
    // 0.707 each, the sine and cosine of 45 degrees.
    return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

Vector3 Quaternion::EulerAngles() const
{
    Quaternion q = Normalized();
    // Rotation matrix elements needed for the Y(X(Z)) decomposition.
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    // With the order used by Euler(), m12 is -sin(x); the atan2 calls below work because cos(x) is
    // positive and cancels out of both arguments.
    float sinX = -m12;
    float xr, yr, zr;
    if (std::fabs(sinX) < 0.99999f)
    {
        xr = std::asin(Mathf::Clamp(sinX, -1.0f, 1.0f));
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        yr = std::atan2(m02, m22);
        zr = std::atan2(m10, m11);
    }
    else
    {
        // Looking straight up or down: roll and yaw share an axis; all of it goes to yaw.
        xr = sinX > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        yr = std::atan2(-m20, m00);
        zr = 0;
    }
    auto wrap = [](float degrees)
    {
        float r = std::fmod(degrees, 360.0f);
        if (r < 0)
            r += 360.0f;
        // A tiny negative such as -1e-6 rounds to exactly 360 after the addition and must come out
        // as 0.
        return r >= 360.0f ? 0.0f : r;
    };
    return {wrap(xr * Mathf::Rad2Deg), wrap(yr * Mathf::Rad2Deg), wrap(zr * Mathf::Rad2Deg)};
}

} // namespace Zenvar::Engine
