/*
 * Interpolates unsigned 64-bit values: the untyped overload unpacks both ends from variants and
 * calls the typed virtual one, so a subclass can replace the arithmetic alone.
 */
#pragma once

#include "tween/Interpolation.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class ULongProvider : public ValueProvider<TTarget, uint64_t, ULongOptions>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.ui64(), to.ui64(), normalizedTime, static_cast<ULongOptions>(options)));
    }

    virtual uint64_t Evalulate(uint64_t from, uint64_t to, float normalizedTime, ULongOptions options) const
    {
        // Bit 0 of the options becomes the call's flag.
        return Interpolation::ULong(from, to, normalizedTime, (static_cast<uint32_t>(options) & 1u) != 0);
    }
};

} // namespace Kiv::Tweening
