#pragma once

#include <cstdint>

namespace Zenvar
{

// How finely avatar pictures are rendered.
enum class ImageQuality : int32_t
{
    Minimal = 1,
    Low = 2,
    Standard = 3,
    High = 4,
    Ultra = 6,
    Max = 8,
};

} // namespace Zenvar
