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
