/*
 * Interpolates two-component vectors linearly, and restores ignored components when the inherited
 * SetValue writes the result to the target.
 */
#pragma once

#include "platform/engine/Vector2.h"
#include "tween/IgnoreBits.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget>
class Vector2Provider : public ValueProvider<TTarget, Zenvar::Engine::Vector2, Vector2Options, true>
{
public:
    using Value = Zenvar::Engine::Vector2;

    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.As<Value>(), to.As<Value>(), normalizedTime,
                                 static_cast<Vector2Options>(options)));
    }

    // The options are honoured when the value is written, not here.
    virtual Value Evalulate(Value from, Value to, float normalizedTime, Vector2Options) const
    {
        // The time is not clamped, so an overshooting ease carries through: from 10 to 20 at 1.2
        // gives 22.
        return Value{from.x + (to.x - from.x) * normalizedTime, from.y + (to.y - from.y) * normalizedTime};
    }

protected:
    Value KeepIgnored(Value value, Value current, uint32_t options) const override
    {
        // SetValue calls this with the target's present value, and only when the option bits are
        // not zero.
        return IgnoreBits::Apply(value, current, options);
    }
};

} // namespace Kiv::Tweening
