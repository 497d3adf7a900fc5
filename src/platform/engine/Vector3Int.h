#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// A 3D vector of 32-bit integers.
struct Vector3Int
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}

    friend constexpr bool operator==(Vector3Int a, Vector3Int b) = default;
};

} // namespace Zenvar::Engine
