#pragma once

#include "platform/engine/Vector3Int.h"

namespace Zenvar::Engine
{

// An axis-aligned box of integers held as minimum corner and size.
struct BoundsInt
{
    Vector3Int position;
    Vector3Int size;

    constexpr BoundsInt() = default;
    constexpr BoundsInt(Vector3Int position_, Vector3Int size_) : position(position_), size(size_) {}

    constexpr Vector3Int Min() const { return position; }
    // Wraps in 32 bits like the engine's integer arithmetic.
    constexpr Vector3Int Max() const
    {
        return {Wrap(int64_t{position.x} + size.x), Wrap(int64_t{position.y} + size.y),
                Wrap(int64_t{position.z} + size.z)};
    }

    friend constexpr bool operator==(const BoundsInt& a, const BoundsInt& b) = default;

private:
    static constexpr int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
};

} // namespace Zenvar::Engine
