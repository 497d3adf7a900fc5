#pragma once

#include <cstdint>

namespace Zenvar
{

enum class GestureUpdatePhase : int32_t
{
    // The recognizer was just tracked.
    Began = 0,
    Update = 1,
    // The fingers are up.
    Ended = 2,
};

} // namespace Zenvar
