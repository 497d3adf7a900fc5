#pragma once

#include <cstdint>

namespace Zenvar
{

// Demands on the frame pacing, lowest first.
enum class PerformanceLevel : int32_t
{
    LowPower = 0,
    Animation = 1,
    Interaction = 2,
    Loading = 3,
    CriticalAnimation = 4,
};

enum class BatterySaverLevel : int32_t
{
    None = 0,
    Low = 1,
    Aggressive = 2,
};

} // namespace Zenvar
