/*
 * Small matrix helpers for the drawing code, written for column vectors: entry (r, c) is row r,
 * column c. In a product the right-hand matrix acts first, so projection times view times model
 * takes an object-space point to clip space. The projections leave a w that MultiplyPoint divides
 * out on the CPU.
 */
#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <cmath>

namespace Zenvar::Engine::GfxMath
{

inline Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

inline Vector4 Multiply(const Matrix4x4& m, Vector4 v)
{
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * v.w,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * v.w,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * v.w,
            m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * v.w};
}

inline Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 p)
{
    Vector4 r = Multiply(m, Vector4(p.x, p.y, p.z, 1));
    // A w of 0 counts as 1, which avoids the division by zero and passes x, y and z through. A
    // result of (4, 6, 8, 2) gives the point (2, 3, 4).
    float w = r.w == 0 ? 1 : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

// GL clip-space orthographic projection (depth -1..1).
inline Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 m = Matrix4x4::Identity();
    m(0, 0) = 2 / (right - left);
    m(1, 1) = 2 / (top - bottom);
    m(2, 2) = -2 / (zFar - zNear);
    // The offset centres the range: with left 0 and right 200, x = 50 gives 50 * 0.01 - 1 = -0.5.
    m(0, 3) = -(right + left) / (right - left);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// GL clip-space perspective projection; fov is vertical, in degrees.
inline Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    float f = 1.0f / std::tan(fovDegrees * 3.14159265358979f / 360.0f);
    Matrix4x4 m;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    // The camera looks down -z. With near 1 and far 3 these two terms are -2 and -3, so z = -1
    // gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    m(2, 2) = (zFar + zNear) / (zNear - zFar);
    m(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    m(3, 2) = -1;
    return m;
}

inline Matrix4x4 Translate(Vector3 t)
{
    Matrix4x4 m = Matrix4x4::Identity();
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

inline Matrix4x4 Scale(Vector3 s)
{
    Matrix4x4 m = Matrix4x4::Identity();
    m(0, 0) = s.x;
    m(1, 1) = s.y;
    m(2, 2) = s.z;
    return m;
}

// General 4x4 inverse (cofactors); the identity when the matrix is singular.
Matrix4x4 Inverse(const Matrix4x4& m);

} // namespace Zenvar::Engine::GfxMath
