#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace Zenvar::Engine
{

// A 4x4 matrix of floats; mRC is the element in row R and column C.
struct Matrix4x4
{
    float m00 = 0, m01 = 0, m02 = 0, m03 = 0;
    float m10 = 0, m11 = 0, m12 = 0, m13 = 0;
    float m20 = 0, m21 = 0, m22 = 0, m23 = 0;
    float m30 = 0, m31 = 0, m32 = 0, m33 = 0;

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity()
    {
        Matrix4x4 m;
        m.m00 = m.m11 = m.m22 = m.m33 = 1;
        return m;
    }

    // Element access by row and column, both 0..3.
    float& operator()(int row, int column) { return this->*Element(row, column); }
    float operator()(int row, int column) const { return this->*Element(row, column); }

    // Translation, then rotation, then scale applied to a point read right to left:
    // M = T * R * S.
    static Matrix4x4 TRS(Vector3 position, const Quaternion& rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(Vector3 scale);

    // The inverse; the zero matrix when the matrix is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    Vector4 GetColumn(int column) const;
    Vector4 GetRow(int row) const;
    // Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine transform of a point (ignores the projective row).
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Transform of a direction (rotation and scale, no translation).
    Vector3 MultiplyVector(Vector3 vector) const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& m, Vector4 v);
    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) = default;

private:
    static float Matrix4x4::*Element(int row, int column)
    {
        static constexpr float Matrix4x4::*elements[16] = {
            &Matrix4x4::m00, &Matrix4x4::m01, &Matrix4x4::m02, &Matrix4x4::m03,
            &Matrix4x4::m10, &Matrix4x4::m11, &Matrix4x4::m12, &Matrix4x4::m13,
            &Matrix4x4::m20, &Matrix4x4::m21, &Matrix4x4::m22, &Matrix4x4::m23,
            &Matrix4x4::m30, &Matrix4x4::m31, &Matrix4x4::m32, &Matrix4x4::m33};
        return elements[(row & 3) * 4 + (column & 3)];
    }
};

} // namespace Zenvar::Engine
