#pragma once

#include <cstdint>

namespace Zenvar::UIElements
{

// How a size limit given to a measure applies: none, the exact size, or a maximum.
enum class MeasureMode : uint8_t
{
    Undefined,
    Exactly,
    AtMost,
};

} // namespace Zenvar::UIElements
