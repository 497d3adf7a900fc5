#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// A 2D vector of 32-bit integers.
struct Vector2Int
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

} // namespace Zenvar::Engine
