/*
 * Mixes rotations for tweens: the variant overload unpacks both quaternions and calls the typed
 * virtual one, which a subclass can override.
 */
#pragma once

#include "platform/engine/Quaternion.h"
#include "tween/Interpolation.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

template <class TTarget>
class QuaternionProvider : public ValueProvider<TTarget, Zenvar::Engine::Quaternion, QuaternionOptions>
{
public:
    using Value = Zenvar::Engine::Quaternion;

    Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const override
    {
        return Variant(Evalulate(from.q(), to.q(), normalizedTime, static_cast<QuaternionOptions>(options)));
    }

    virtual Value Evalulate(Value from, Value to, float normalizedTime, QuaternionOptions) const
    {
        // The options are unused, as None is their sole value. Time is not clamped, so an ease
        // that overshoots 1 turns past `to`.
        return Interpolation::SlerpUnclamped(from, to, normalizedTime);
    }
};

} // namespace Kiv::Tweening
