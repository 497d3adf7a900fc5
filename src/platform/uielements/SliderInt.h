#pragma once

#include "platform/uielements/BaseSlider.h"

#include <cmath>

namespace Zenvar::UIElements
{

// A slider of whole numbers; a point between two values goes to the nearer one
// (halves to the even one).
class SliderInt final : public BaseSlider<int>
{
public:
    explicit SliderInt(int low = 0, int high = 10) : BaseSlider<int>(low, high) {}
    std::string_view TypeName() const override { return "SliderInt"; }

protected:
    int FromRatio(float ratio) const override
    {
        double v = LowValue() + static_cast<double>(ratio) * (HighValue() - LowValue());
        return Clamp(static_cast<int>(std::nearbyint(v)));
    }
    int Step() const override { return 1; }
};

} // namespace Zenvar::UIElements
