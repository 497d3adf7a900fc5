/*
 * Interpolates unsigned 32-bit values: the untyped overload unpacks both ends from variants and
 * calls the typed virtual one, so a subclass can replace the arithmetic alone.
 */
#pragma once

#include "tween/Interpolation.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget> class UIntProvider : public ValueProvider<TTarget, uint32_t, UIntOptions>
{
public:
    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.ui32(), to.ui32(), normalizedTime, static_cast<UIntOptions>(options)));
    }

    virtual uint32_t Evalulate(uint32_t from, uint32_t to, float normalizedTime, UIntOptions options) const
    {
        // Bit 0 of the options becomes the call's flag.
        return Interpolation::UInt(from, to, normalizedTime, (static_cast<uint32_t>(options) & 1u) != 0);
    }
};

} // namespace Kiv::Tweening
