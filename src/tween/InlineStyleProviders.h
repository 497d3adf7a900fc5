#pragma once

#include "platform/uielements/StylePropertyId.h"
#include "platform/uielements/VisualElement.h"
#include "tween/ProviderCache.h"
#include "tween/StyleProviders.h"

#include <string>
#include <string_view>

namespace Kiv::Tweening
{

// Providers of one property of a UI element's inline style, named as the style's
// members are ("opacity", "height", "fontSize", "backgroundColor"). Writing leaves an
// explicit inline value. Reading gives the inline value, or, while the element has
// none, the value its style sheets give it, so that a tween to a value starts where
// the element is.
class InlineStyleProperty
{
public:
    using VisualElement = Zenvar::UIElements::VisualElement;
    using StylePropertyId = Zenvar::UIElements::StylePropertyId;

    // Fails with the member lookup's error for a name that is no style property.
    explicit InlineStyleProperty(std::string_view memberName);
    StylePropertyId PropertyId() const { return _id; }

private:
    StylePropertyId _id;
};

class InlineStyleFloatProvider final : public StyleFloatProvider<Zenvar::UIElements::VisualElement>,
                                       public InlineStyleProperty
{
public:
    static const InlineStyleFloatProvider* Get(std::string_view memberName)
    {
        return &ProviderCache<std::string, InlineStyleFloatProvider>::Get(memberName);
    }
    InlineStyleFloatProvider(ProviderKey, const std::string& memberName) : InlineStyleProperty(memberName) {}
    using StyleFloatProvider::GetValue;
    using StyleFloatProvider::SetValue;
    StyleFloat GetValue(VisualElement* target) const override;
    void SetValue(VisualElement* target, StyleFloat value) const override;
};

class InlineStyleLengthProvider final : public StyleLengthProvider<Zenvar::UIElements::VisualElement>,
                                        public InlineStyleProperty
{
public:
    static const InlineStyleLengthProvider* Get(std::string_view memberName)
    {
        return &ProviderCache<std::string, InlineStyleLengthProvider>::Get(memberName);
    }
    InlineStyleLengthProvider(ProviderKey, const std::string& memberName) : InlineStyleProperty(memberName) {}
    using StyleLengthProvider::GetValue;
    using StyleLengthProvider::SetValue;
    StyleLength GetValue(VisualElement* target) const override;
    void SetValue(VisualElement* target, StyleLength value) const override;
    // Puts a length without a tween.
    StyleLength Get(VisualElement* target) const { return GetValue(target); }
    void Set(VisualElement* target, StyleLength value) const { SetValue(target, value); }
};

class InlineStyleColorProvider final : public StyleColorProvider<Zenvar::UIElements::VisualElement>,
                                       public InlineStyleProperty
{
public:
    static const InlineStyleColorProvider* Get(std::string_view memberName)
    {
        return &ProviderCache<std::string, InlineStyleColorProvider>::Get(memberName);
    }
    InlineStyleColorProvider(ProviderKey, const std::string& memberName) : InlineStyleProperty(memberName) {}
    using StyleColorProvider::GetValue;
    using StyleColorProvider::SetValue;
    StyleColor GetValue(VisualElement* target) const override;
    void SetValue(VisualElement* target, StyleColor value) const override;
};

// "rotate", "scale" and "translate" of the inline style.
class InlineStyleRotateProvider final : public StyleRotateProvider<Zenvar::UIElements::VisualElement>
{
public:
    using StyleRotateProvider::GetValue;
    using StyleRotateProvider::SetValue;
    StyleRotate GetValue(Zenvar::UIElements::VisualElement* target) const override;
    void SetValue(Zenvar::UIElements::VisualElement* target, StyleRotate value) const override;
};

class InlineStyleScaleProvider final : public StyleScaleProvider<Zenvar::UIElements::VisualElement>
{
public:
    using StyleScaleProvider::GetValue;
    using StyleScaleProvider::SetValue;
    StyleScale GetValue(Zenvar::UIElements::VisualElement* target) const override;
    void SetValue(Zenvar::UIElements::VisualElement* target, StyleScale value) const override;
};

class InlineStyleTranslateProvider final : public StyleTranslateProvider<Zenvar::UIElements::VisualElement>
{
public:
    using StyleTranslateProvider::GetValue;
    using StyleTranslateProvider::SetValue;
    StyleTranslate GetValue(Zenvar::UIElements::VisualElement* target) const override;
    void SetValue(Zenvar::UIElements::VisualElement* target, StyleTranslate value) const override;
};

} // namespace Kiv::Tweening
