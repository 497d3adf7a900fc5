#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// Which tangent weights of a key are used.
enum class WeightedMode : int32_t
{
    None = 0,
    In = 1,
    Out = 2,
    Both = 3,
};

// One key of an animation curve.
struct Keyframe
{
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = 0;
    float outWeight = 0;
    WeightedMode weightedMode = WeightedMode::None;

    friend constexpr bool operator==(const Keyframe& a, const Keyframe& b) = default;
};

} // namespace Zenvar::Engine
