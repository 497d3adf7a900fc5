#pragma once

#include "platform/uielements/StylePropertyId.h"
#include "platform/uielements/StyleToken.h"
#include "platform/uielements/StyleTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar::UIElements
{

// The style written on one element (its inline style): wins over every sheet rule.
// It also holds run-time values of custom properties (--name) that the element and
// its subtree see in place of the sheets' values.
class InlineStyle
{
public:
    // Set a property from tokens, as if written `name: values` in a sheet. Setting the
    // keyword `null` (or calling Clear) removes the inline value.
    void Set(StylePropertyId id, StyleValues values);
    void Clear(StylePropertyId id);
    const StyleValues* Get(StylePropertyId id) const;
    bool Has(StylePropertyId id) const { return Get(id) != nullptr; }

    // Parses `name: value` text; shorthands expand. Returns false on an unknown property.
    bool SetFromText(std::string_view name, std::string_view value);

    void SetLength(StylePropertyId id, Length length);
    void SetFloat(StylePropertyId id, float value);
    void SetColor(StylePropertyId id, Engine::Color color);
    void SetKeyword(StylePropertyId id, StyleKeyword keyword);

    void SetDisplay(DisplayStyle display);
    std::optional<DisplayStyle> Display() const;
    void SetVisibility(Visibility visibility);
    std::optional<Visibility> GetVisibility() const;
    void SetPosition(Position position);
    void SetFlexDirection(FlexDirection direction);
    void SetWidth(Length l) { SetLength(StylePropertyId::Width, l); }
    void SetHeight(Length l) { SetLength(StylePropertyId::Height, l); }
    void SetLeft(Length l) { SetLength(StylePropertyId::Left, l); }
    void SetTop(Length l) { SetLength(StylePropertyId::Top, l); }
    void SetRight(Length l) { SetLength(StylePropertyId::Right, l); }
    void SetBottom(Length l) { SetLength(StylePropertyId::Bottom, l); }
    void SetMarginTop(Length l) { SetLength(StylePropertyId::MarginTop, l); }
    void SetMarginBottom(Length l) { SetLength(StylePropertyId::MarginBottom, l); }
    void SetFlexGrow(float v) { SetFloat(StylePropertyId::FlexGrow, v); }
    void SetFlexShrink(float v) { SetFloat(StylePropertyId::FlexShrink, v); }
    void SetOpacity(float v) { SetFloat(StylePropertyId::Opacity, v); }
    void SetBackgroundColor(Engine::Color c) { SetColor(StylePropertyId::BackgroundColor, c); }
    void SetColor(Engine::Color c) { SetColor(StylePropertyId::Color, c); }
    void SetFontSize(Length l) { SetLength(StylePropertyId::FontSize, l); }
    std::optional<Length> GetLength(StylePropertyId id) const;

    // Run-time values of custom properties (names begin with "--").
    void SetCustomProperty(const std::string& name, StyleValues values);
    void ClearCustomProperty(const std::string& name);
    const std::vector<std::pair<std::string, StyleValues>>& CustomProperties() const { return _custom; }

    bool Empty() const { return _values.empty() && _custom.empty(); }
    const std::vector<std::pair<StylePropertyId, StyleValues>>& Values() const { return _values; }

    // Called after any change; the owning element renews its style.
    void SetChangedCallback(std::function<void(StylePropertyId)> onChanged) { _onChanged = std::move(onChanged); }

private:
    void Changed(StylePropertyId id);
    std::vector<std::pair<StylePropertyId, StyleValues>> _values;
    std::vector<std::pair<std::string, StyleValues>> _custom;
    std::function<void(StylePropertyId)> _onChanged;
};

} // namespace Zenvar::UIElements
