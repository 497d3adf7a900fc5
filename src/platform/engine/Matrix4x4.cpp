/*
 * Builds, multiplies, inverts and applies 4x4 float matrices for column vectors: the vector stands
 * on the right, so in a * b the matrix b acts first, and translation sits in the fourth column. A
 * new matrix starts with zeros throughout, so the factories write just the elements that differ.
 * Loops reach elements through operator(), while the fixed formulas name the fields directly.
 * Results are returned as new values, with no shared state.
 */
#include "platform/engine/Matrix4x4.h"

#include <cmath>

namespace Zenvar::Engine
{

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v)
{
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
            m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// The formula holds for a unit quaternion, and nothing here normalises q; another length no longer
// gives a pure rotation. A quarter turn about Y, q = (0, 0.7071, 0, 0.7071), has yy = 1 and wy =
// 1, so m00 = 0, m20 = -1 and m02 = 1: +X goes to -Z and +Z to +X.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q)
{
    float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 m;
    m.m00 = 1 - (yy + zz);
    m.m10 = xy + wz;
    m.m20 = xz - wy;
    m.m01 = xy - wz;
    m.m11 = 1 - (xx + zz);
    m.m21 = yz + wx;
    m.m02 = xz + wy;
    m.m12 = yz - wx;
    m.m22 = 1 - (xx + yy);
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset)
{
    Matrix4x4 m = Identity();
    m.m03 = offset.x;
    m.m13 = offset.y;
    m.m23 = offset.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale)
{
    Matrix4x4 m;
    m.m00 = scale.x;
    m.m11 = scale.y;
    m.m22 = scale.z;
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, const Quaternion& rotation, Vector3 scale)
{
    // Gives T * R * S without full products: scaling on the right multiplies the columns of the
    // rotation, and translating on the left just fills the fourth column, which Rotate leaves at
    // 0, 0, 0, 1.
    Matrix4x4 m = Rotate(rotation);
    m.m00 *= scale.x;
    m.m10 *= scale.x;
    m.m20 *= scale.x;
    m.m01 *= scale.y;
    m.m11 *= scale.y;
    m.m21 *= scale.y;
    m.m02 *= scale.z;
    m.m12 *= scale.z;
    m.m22 *= scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    return m;
}

Matrix4x4 Matrix4x4::Transpose() const
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = (*this)(j, i);
    return r;
}

Matrix4x4 Matrix4x4::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = (*this)(i, j);
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    // The row operations that turn the left half into the identity turn the right half into the
    // inverse.
    for (int c = 0; c < 4; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // The limit is absolute, not relative to the size of the elements: a uniform scale of
        // 1e-13 also counts as singular.
        if (std::fabs(a[pivot][c]) < 1e-12)
            return Zero();
        if (pivot != c)
            for (int j = 0; j < 8; ++j)
                std::swap(a[c][j], a[pivot][j]);
        // Copied first because the loop overwrites a[c][c] itself; f below is copied for the same
        // reason.
        double d = a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] /= d;
        for (int r = 0; r < 4; ++r)
        {
            if (r == c)
                continue;
            double f = a[r][c];
            if (f == 0)
                continue;
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = static_cast<float>(a[i][j + 4]);
    return r;
}

float Matrix4x4::Determinant() const
{
    auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2)
    {
        const Matrix4x4& m = *this;
        return m(r0, c0) * (m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1)) -
               m(r0, c1) * (m(r1, c0) * m(r2, c2) - m(r1, c2) * m(r2, c0)) +
               m(r0, c2) * (m(r1, c0) * m(r2, c1) - m(r1, c1) * m(r2, c0));
    };
    return m00 * det3(1, 2, 3, 1, 2, 3) - m01 * det3(1, 2, 3, 0, 2, 3) + m02 * det3(1, 2, 3, 0, 1, 3) -
           m03 * det3(1, 2, 3, 0, 1, 2);
}

Vector4 Matrix4x4::GetColumn(int c) const
{
    return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)};
}

Vector4 Matrix4x4::GetRow(int r) const
{
    return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    Vector4 v = *this * Vector4(p.x, p.y, p.z, 1);
    // With w = 0 the factor 0 gives the origin instead of infinities.
    float w = v.w != 0 ? 1.0f / v.w : 0.0f;
    return {v.x * w, v.y * w, v.z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
}

} // namespace Zenvar::Engine
