/*
 * Interpolates doubles for tweens, with the Variant overload forwarding to the typed, overridable
 * one.
 */
#pragma once

#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class DoubleProvider : public ValueProvider<TTarget, double>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t) const override
    {
        return Variant(Evalulate(from.d(), to.d(), normalizedTime));
    }

    virtual double Evalulate(double from, double to, float normalizedTime) const
    {
        // The time is widened first, so the arithmetic runs in double; from 10 to 20 at 0.25 gives
        // 12.5.
        return (to - from) * static_cast<double>(normalizedTime) + from;
    }
};

} // namespace Kiv::Tweening
