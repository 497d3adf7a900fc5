/*
 * Interpolates three-component vectors linearly, and restores ignored components when the
 * inherited SetValue writes the result to the target.
 */
#pragma once

#include "platform/engine/Vector3.h"
#include "tween/IgnoreBits.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget>
class Vector3Provider : public ValueProvider<TTarget, Zenvar::Engine::Vector3, Vector3Options, true>
{
public:
    using Value = Zenvar::Engine::Vector3;

    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.As<Value>(), to.As<Value>(), normalizedTime,
                                 static_cast<Vector3Options>(options)));
    }

    // The options are honoured when the value is written, not here.
    virtual Value Evalulate(Value from, Value to, float normalizedTime, Vector3Options) const
    {
        // The time is not clamped, so x, y and z may pass either end: from 10 to 20 at -0.1 gives
        // 9.
        return Value{from.x + (to.x - from.x) * normalizedTime, from.y + (to.y - from.y) * normalizedTime,
                     from.z + (to.z - from.z) * normalizedTime};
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
