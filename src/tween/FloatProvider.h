/*
 * Interpolates floats for tweens; the Variant overload unpacks the ends and calls Evaluate, the
 * method to override for another blend.
 */
#pragma once

#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class FloatProvider : public ValueProvider<TTarget, float>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t) const override
    {
        return Variant(Evaluate(from.f(), to.f(), normalizedTime));
    }

    virtual float Evaluate(float from, float to, float normalizedTime) const
    {
        // Time is not clamped: from 10 to 20 at 1.2 gives 22.
        return (to - from) * normalizedTime + from;
    }
};

} // namespace Kiv::Tweening
