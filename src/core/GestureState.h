#pragma once

#include <cstdint>

namespace Zenvar
{

enum class GestureState : int32_t
{
    // Still undecided.
    Possible = 0,
    // The gesture claims the touches.
    Tracking = 1,
    // Failed or not applicable; skipped until the next start.
    Ignore = 2,
    Recognized = 3,
};

} // namespace Zenvar
