#pragma once

#include <cstdint>

namespace Kiv::Tweening
{

// Which phase of the engine loop advances a tween.
enum class UpdateMode : uint8_t
{
    Default = 0, // the per-frame update
    Late = 1,    // the late update
    Fixed = 2,   // the fixed-step update
    Manual = 3,  // only Tween::Update
};

} // namespace Kiv::Tweening
