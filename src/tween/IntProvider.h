/*
 * Adapts integer interpolation to the Variant-based provider interface: the Variant overload
 * unwraps both ends and the options, then calls the virtual int32_t overload.
 */
#pragma once

#include "tween/Interpolation.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class IntProvider : public ValueProvider<TTarget, int32_t, IntOptions>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.i32(), to.i32(), normalizedTime, static_cast<IntOptions>(options)));
    }

    virtual int32_t Evalulate(int32_t from, int32_t to, float normalizedTime, IntOptions options) const
    {
        // Bit 0 of the options is passed on as a bool.
        return Interpolation::Int(from, to, normalizedTime, (static_cast<uint32_t>(options) & 1u) != 0);
    }
};

} // namespace Kiv::Tweening
