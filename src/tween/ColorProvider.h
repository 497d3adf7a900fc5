/*
 * Blends colors for tweens: the Variant overload unpacks both ends and forwards to the typed one,
 * which a subclass can override to change the blend.
 */
#pragma once

#include "platform/engine/Color.h"
#include "tween/IgnoreBits.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget>
class ColorProvider : public ValueProvider<TTarget, Zenvar::Engine::Color, ColorOptions, true>
{
public:
    using Value = Zenvar::Engine::Color;

    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.c(), to.c(), normalizedTime, static_cast<ColorOptions>(options)));
    }

    // The options are honoured when the value is written, not here.
    virtual Value Evalulate(Value from, Value to, float t, ColorOptions) const
    {
        // Alpha is blended like the other channels, and t is not clamped: red from 0.2 to 0.6
        // gives 0.4 at t = 0.5 and 0.8 at t = 1.5.
        return Value{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t};
    }

protected:
    Value KeepIgnored(Value value, Value current, uint32_t options) const override
    {
        // The options serve directly as the component mask, so bit 8 keeps the current alpha.
        return IgnoreBits::Apply(value, current, options);
    }
};

} // namespace Kiv::Tweening
