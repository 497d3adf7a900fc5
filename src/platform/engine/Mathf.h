#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Zenvar::Engine
{

// Scalar helpers with the engine's rounding rules: rounding goes half to even, and
// float-to-int conversions of values that do not fit (or NaN) give the smallest
// int, as the target's truncating conversion does, instead of undefined behaviour.
struct Mathf
{
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;

    static float Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        if (value > 1.0f)
            return 1.0f;
        return value;
    }

    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where `value` lies between a and b, clamped to 0..1 (0 when a equals b).
    static float InverseLerp(float a, float b, float value)
    {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    static float MoveTowards(float current, float target, float maxDelta)
    {
        if (std::fabs(target - current) <= maxDelta)
            return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
    // Loops `t` into 0..length.
    static float Repeat(float t, float length)
    {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length)
    {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The shortest signed difference between two angles in degrees, in -180..180.
    static float DeltaAngle(float current, float target)
    {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f)
            delta -= 360.0f;
        return delta;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta)
            return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    static bool Approximately(float a, float b)
    {
        float largest = std::fmax(std::fabs(a), std::fabs(b));
        return std::fabs(b - a) < std::fmax(1e-6f * largest, 1.17549435e-38f * 8.0f);
    }
    // A critically damped spring toward `target`: `currentVelocity` carries the state between
    // calls; the speed is capped at `maxSpeed` and the result never overshoots the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime)
    {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    // The same on angles in degrees, taking the shorter way round.
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime)
    {
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    // Truncates toward zero.
    static int32_t TruncateToInt(double value)
    {
        if (!(value > -2147483649.0 && value < 2147483648.0))
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }

    // Half to even, in double precision, under the default rounding mode.
    static double RoundHalfEven(double value) { return std::nearbyint(value); }

    static int32_t RoundToInt(double value) { return TruncateToInt(std::nearbyint(value)); }
    static int32_t FloorToInt(double value) { return TruncateToInt(std::floor(value)); }
    static int32_t CeilToInt(double value) { return TruncateToInt(std::ceil(value)); }
};

} // namespace Zenvar::Engine
