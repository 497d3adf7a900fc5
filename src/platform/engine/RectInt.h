#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// A rectangle of 32-bit integers: (x, y) is the minimum corner. Edges are computed
// in 64 bits, so that extreme corners do not overflow.
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr RectInt() = default;
    constexpr RectInt(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    constexpr int64_t xMax() const { return int64_t{x} + width; }
    constexpr int64_t yMax() const { return int64_t{y} + height; }

    friend constexpr bool operator==(const RectInt& a, const RectInt& b) = default;
};

} // namespace Zenvar::Engine
