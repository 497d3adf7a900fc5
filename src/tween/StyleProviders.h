#pragma once

#include "tween/IgnoreBits.h"
#include "tween/StyleValues.h"
#include "tween/ValueProvider.h"

namespace Kiv::Tweening
{

// The typed providers of style values. Every result is an explicit value: a keyword
// that `from` or `to` carried (auto, none, initial) is not looked at, their stored
// numbers are used. Style tweens have no From factory.

// The variant entry that each kind below fills in with its typed `Evaluate`.
template <class TTarget, class V, class TOptions = NoOptions, bool TIgnoreBits = false>
class StyleValueProvider : public ValueProvider<TTarget, V, TOptions, TIgnoreBits, false>
{
public:
    Variant Evalulate(Variant from, Variant to, float t, uint32_t) const override
    {
        return Variant(Evaluate(from.As<V>(), to.As<V>(), t));
    }
    virtual V Evaluate(V from, V to, float t) const = 0;
};

template <class TTarget>
class StyleFloatProvider : public StyleValueProvider<TTarget, StyleFloat>
{
public:
    StyleFloat Evaluate(StyleFloat from, StyleFloat to, float t) const override
    {
        return StyleFloat{from.value + (to.value - from.value) * t};
    }
};

// The number is mixed as it stands and takes the unit of `to`: no unit is converted.
template <class TTarget>
class StyleLengthProvider : public StyleValueProvider<TTarget, StyleLength>
{
public:
    StyleLength Evaluate(StyleLength from, StyleLength to, float t) const override
    {
        return StyleLength{Length(from.value.value + (to.value.value - from.value.value) * t, to.value.unit)};
    }
};

// The ignore bits of the colour options are honoured when the value is written.
template <class TTarget>
class StyleColorProvider : public StyleValueProvider<TTarget, StyleColor, ColorOptions, true>
{
public:
    StyleColor Evaluate(StyleColor from, StyleColor to, float t) const override
    {
        const auto& a = from.value;
        const auto& b = to.value;
        return StyleColor{
            {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}};
    }

protected:
    StyleColor KeepIgnored(StyleColor value, StyleColor current, uint32_t options) const override
    {
        value.value = IgnoreBits::Apply(value.value, current.value, options);
        return value;
    }
};

// The stored angle numbers are mixed whatever their units, and the result is that
// many degrees about the default axis.
template <class TTarget>
class StyleRotateProvider : public StyleValueProvider<TTarget, StyleRotate>
{
public:
    StyleRotate Evaluate(StyleRotate from, StyleRotate to, float t) const override
    {
        float a = from.value.angle.value;
        float b = to.value.angle.value;
        StyleRotate result;
        result.value.angle = Angle{a + (b - a) * t, AngleUnit::Degree};
        return result;
    }
};

template <class TTarget>
class StyleScaleProvider : public StyleValueProvider<TTarget, StyleScale>
{
public:
    StyleScale Evaluate(StyleScale from, StyleScale to, float t) const override
    {
        const auto& a = from.value.value;
        const auto& b = to.value.value;
        StyleScale result;
        result.value.value = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        return result;
    }
};

// x and y become pixel lengths whatever the units of `from` and `to`.
template <class TTarget>
class StyleTranslateProvider : public StyleValueProvider<TTarget, StyleTranslate>
{
public:
    StyleTranslate Evaluate(StyleTranslate from, StyleTranslate to, float t) const override
    {
        const Translate& a = from.value;
        const Translate& b = to.value;
        StyleTranslate result;
        result.value.x = Length::Px(a.x.value + (b.x.value - a.x.value) * t);
        result.value.y = Length::Px(a.y.value + (b.y.value - a.y.value) * t);
        result.value.z = a.z + (b.z - a.z) * t;
        return result;
    }
};

} // namespace Kiv::Tweening
