#pragma once

#include "platform/uielements/BaseSlider.h"

#include <cmath>

namespace Zenvar::UIElements
{

// A slider of floats; the arrow keys step by a hundredth of the range.
class Slider final : public BaseSlider<float>
{
public:
    explicit Slider(float low = 0, float high = 10) : BaseSlider<float>(low, high) {}
    std::string_view TypeName() const override { return "Slider"; }

protected:
    float FromRatio(float ratio) const override { return Clamp(LowValue() + ratio * (HighValue() - LowValue())); }
    float Step() const override { return std::fabs(HighValue() - LowValue()) / 100.0f; }
};

} // namespace Zenvar::UIElements
