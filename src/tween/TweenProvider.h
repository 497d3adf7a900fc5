#pragma once

#include "platform/base/Exceptions.h"
#include "tween/TweenTarget.h"
#include "tween/Variant.h"

#include <cstdint>

namespace Kiv::Tweening
{

// The contract between the engine and a value provider: read the target's value,
// interpolate between two values, write a value back. Providers are shared and keep
// no state of any tween. `TweenProvider<>` is the untyped contract; `TweenProvider<T>`
// narrows the target to a T (null when the target is not one).
template <class TTarget = void> class TweenProvider;

template <> class TweenProvider<void>
{
public:
    virtual ~TweenProvider() = default;

    // The value at the (eased) normalized time, which may lie outside 0..1.
    virtual Variant Evalulate(Variant from, Variant to, float normalizedTime, uint32_t options) const = 0;
    virtual Variant GetValue(const TweenTarget& target, uint32_t options) const = 0;
    virtual void SetValue(const TweenTarget& target, Variant v, uint32_t options) const = 0;
};

template <class TTarget> class TweenProvider : public TweenProvider<void>
{
public:
    Variant GetValue(const TweenTarget& target, uint32_t options) const override
    {
        return GetValue(target.As<TTarget>(), options);
    }

    void SetValue(const TweenTarget& target, Variant v, uint32_t options) const override
    {
        SetValue(target.As<TTarget>(), v, options);
    }

    virtual Variant GetValue(TTarget* target, uint32_t options) const = 0;
    virtual void SetValue(TTarget* target, Variant v, uint32_t options) const = 0;
};

namespace Detail
{
// Reading or writing through a target that is not of the provider's type.
[[noreturn]] inline void ThrowNullTarget()
{
    throw Zenvar::NullReferenceException();
}
} // namespace Detail

} // namespace Kiv::Tweening
