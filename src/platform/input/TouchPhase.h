#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// The phase of one finger in one frame, numbered as the platform numbers them.
enum class TouchPhase : int32_t
{
    None = 0,
    Began = 1,
    Moved = 2,
    Ended = 3,
    Canceled = 4,
    Stationary = 5,
};

} // namespace Zenvar::Engine
