#pragma once

#include "tween/TweenProvider.h"

namespace Kiv::Tweening
{

// A typed provider over one engine property reached through its getter and setter,
// for engine types that have no member table: each step is one direct call.
template <class TBase, auto Getter, auto Setter> class PropertyProvider final : public TBase
{
public:
    using TTarget = typename TBase::TargetType;
    using V = typename TBase::ValueType;
    using TBase::GetValue;
    using TBase::SetValue;

    V GetValue(TTarget* target) const override
    {
        if (target == nullptr)
            Detail::ThrowNullTarget();
        return (target->*Getter)();
    }

    void SetValue(TTarget* target, V value) const override
    {
        if (target == nullptr)
            Detail::ThrowNullTarget();
        (target->*Setter)(value);
    }
};

} // namespace Kiv::Tweening
