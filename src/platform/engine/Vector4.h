#pragma once

namespace Zenvar::Engine
{

// A 4D vector of floats; equality is approximate, as the engine's is.
struct Vector4
{
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }

    float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }

    friend constexpr Vector4 operator-(Vector4 a, Vector4 b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend bool operator==(Vector4 a, Vector4 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

} // namespace Zenvar::Engine
