#pragma once

#include "tween/ProviderOptions.h"
#include "tween/TweenProvider.h"

#include <cstdint>

namespace Kiv::Tweening
{

// What every typed provider shares: values of kind V in and out of variants, and
// the typed accessors of the target that each concrete provider fills in. With
// `TIgnoreBits`, SetValue keeps the components that the option bits name as the
// target has them.
template <class TTarget, class V, class TOptions = NoOptions, bool TIgnoreBits = false, bool THasFrom = true>
class ValueProvider : public TweenProvider<TTarget>
{
public:
    using TargetType = TTarget;
    using ValueType = V;
    using OptionsType = TOptions;
    static constexpr bool HasFromFactory = THasFrom;

    using TweenProvider<TTarget>::GetValue;
    using TweenProvider<TTarget>::SetValue;

    Variant GetValue(TTarget* target, uint32_t) const override { return Variant(GetValue(target)); }

    void SetValue(TTarget* target, Variant v, uint32_t options) const override
    {
        V value = v.As<V>();
        if constexpr (TIgnoreBits)
        {
            if (options != 0)
                value = KeepIgnored(value, GetValue(target), options);
        }
        SetValue(target, value);
    }

    virtual V GetValue(TTarget* target) const = 0;
    virtual void SetValue(TTarget* target, V value) const = 0;

protected:
    // The new value with the components named by the option bits taken from `current`.
    virtual V KeepIgnored(V value, V /*current*/, uint32_t /*options*/) const { return value; }
};

} // namespace Kiv::Tweening
