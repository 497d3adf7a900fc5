/*
 * Mixes 64-bit integer values for tweens: the variant overload unpacks both ends and calls the
 * typed virtual one, which a subclass can override.
 */
#pragma once

#include "tween/Interpolation.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class LongProvider : public ValueProvider<TTarget, int64_t, LongOptions>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.i64(), to.i64(), normalizedTime, static_cast<LongOptions>(options)));
    }

    virtual int64_t Evalulate(int64_t from, int64_t to, float normalizedTime, LongOptions options) const
    {
        // Bit 0 is RoundUp: a mix of 2.5 gives 3 with it and 2 without.
        return Interpolation::Long(from, to, normalizedTime, (static_cast<uint32_t>(options) & 1u) != 0);
    }
};

} // namespace Kiv::Tweening
