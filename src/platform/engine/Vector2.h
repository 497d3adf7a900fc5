/*
 * Small 2D float arithmetic on values: operations return a new vector and leave their operands
 * unchanged. Functions that need a square root, and approximate equality, work at run time, while
 * the rest can also be used in constant expressions.
 */
#pragma once

#include <cmath>

namespace Zenvar::Engine
{

// A 2D vector of floats. Equality is approximate, as the engine's is: two vectors
// are equal when the squared length of their difference is below 1e-10.
struct Vector2
{
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        // Clamping first keeps the result between the end points: from (0, 0) to (10, 0), t = 1.5
        // gives (10, 0), not (15, 0).
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    Vector2 Normalized() const
    {
        float m = Magnitude();
        // The cutoff avoids dividing by zero or by a tiny length. (3, 4) has length 5 and gives
        // (0.6, 0.8).
        if (m > 1e-5f)
            return {x / m, y / m};
        return Zero();
    }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

} // namespace Zenvar::Engine
