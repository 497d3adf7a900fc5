/*
 * Keeps an element's own style values as tokens in two lists searched linearly, one for built-in
 * properties and one for custom ones. The typed setters turn their argument into a token and go
 * through Set, which stores, replaces or removes it; the typed getters read the token back and
 * give nothing when its form does not fit. Text passes through the style sheet parser first. Both
 * lists are updated before Changed runs, so a callback that reads the style sees the new state.
 */
#include "platform/uielements/InlineStyle.h"

#include "platform/uielements/StyleSheetParser.h"

#include <algorithm>

namespace Zenvar::UIElements
{

namespace
{
// A Null length becomes the keyword "null", which Set takes as a removal, so SetLength with it
// clears the property. Undefined marks an ordinary number with a unit and falls through to the
// dimension below.
StyleToken LengthToken(Length l)
{
    switch (l.keyword)
    {
    case StyleKeyword::Auto:
        return StyleToken::Keyword("auto");
    case StyleKeyword::None:
        return StyleToken::Keyword("none");
    case StyleKeyword::Initial:
        return StyleToken::Keyword("initial");
    case StyleKeyword::Null:
        return StyleToken::Keyword("null");
    case StyleKeyword::Undefined:
        break;
    }
    return StyleToken::Dimension(l.value, l.unit == LengthUnit::Percent ? DimensionUnit::Percent : DimensionUnit::Pixel);
}

const char* KeywordText(StyleKeyword k)
{
    switch (k)
    {
    case StyleKeyword::Auto:
        return "auto";
    case StyleKeyword::None:
        return "none";
    case StyleKeyword::Initial:
        return "initial";
    // Undefined lands here as well as Null, so SetKeyword with either removes the inline value.
    default:
        return "null";
    }
}
} // namespace

void InlineStyle::Changed(StylePropertyId id)
{
    if (_onChanged)
        _onChanged(id);
}

void InlineStyle::Set(StylePropertyId id, StyleValues values)
{
    // Tested before the search, so a lone null keyword is not stored but removes what is there.
    if (values.size() == 1 && values[0].type == StyleTokenType::Keyword && values[0].text == "null")
    {
        Clear(id);
        return;
    }
    auto it = std::find_if(_values.begin(), _values.end(), [&](auto& p) { return p.first == id; });
    if (it != _values.end())
        it->second = std::move(values);
    else
        _values.emplace_back(id, std::move(values));
    Changed(id);
}

void InlineStyle::Clear(StylePropertyId id)
{
    auto it = std::find_if(_values.begin(), _values.end(), [&](auto& p) { return p.first == id; });
    // With nothing stored nothing changes, and the callback is not called.
    if (it == _values.end())
        return;
    _values.erase(it);
    Changed(id);
}

// The pointer leads into the list itself, so it must not be kept across a later Set or Clear.
const StyleValues* InlineStyle::Get(StylePropertyId id) const
{
    for (auto& [key, values] : _values)
        if (key == id)
            return &values;
    return nullptr;
}

// Parsing and expansion both finish before anything is stored, so text that fails leaves the style
// as it was. A shorthand then calls Set, and with it the callback, once for each property it
// expands to.
bool InlineStyle::SetFromText(std::string_view name, std::string_view value)
{
    auto values = StyleSheetParser::ParseValues(value);
    if (!values)
        return false;
    if (name.rfind("--", 0) == 0)
    {
        SetCustomProperty(std::string(name), std::move(*values));
        return true;
    }
    auto expanded = ExpandDeclaration(name, *values);
    if (!expanded)
        return false;
    for (auto& [id, v] : *expanded)
        Set(id, std::move(v));
    return true;
}

void InlineStyle::SetLength(StylePropertyId id, Length length) { Set(id, {LengthToken(length)}); }
void InlineStyle::SetFloat(StylePropertyId id, float value) { Set(id, {StyleToken::Number(value)}); }
void InlineStyle::SetColor(StylePropertyId id, Engine::Color color) { Set(id, {StyleToken::FromColor(color)}); }
void InlineStyle::SetKeyword(StylePropertyId id, StyleKeyword keyword)
{
    Set(id, {StyleToken::Keyword(KeywordText(keyword))});
}

void InlineStyle::SetDisplay(DisplayStyle display)
{
    Set(StylePropertyId::Display, {StyleToken::Keyword(display == DisplayStyle::None ? "none" : "flex")});
}

// Reads the inline value, not the resolved style: the result is empty when the property is not set
// here or holds another keyword, such as "initial".
std::optional<DisplayStyle> InlineStyle::Display() const
{
    auto* v = Get(StylePropertyId::Display);
    if (!v || v->size() != 1 || (*v)[0].type != StyleTokenType::Keyword)
        return std::nullopt;
    if ((*v)[0].text == "none")
        return DisplayStyle::None;
    if ((*v)[0].text == "flex")
        return DisplayStyle::Flex;
    return std::nullopt;
}

void InlineStyle::SetVisibility(Visibility visibility)
{
    Set(StylePropertyId::Visibility,
        {StyleToken::Keyword(visibility == Visibility::Hidden ? "hidden" : "visible")});
}

std::optional<Visibility> InlineStyle::GetVisibility() const
{
    auto* v = Get(StylePropertyId::Visibility);
    if (!v || v->size() != 1 || (*v)[0].type != StyleTokenType::Keyword)
        return std::nullopt;
    if ((*v)[0].text == "hidden")
        return Visibility::Hidden;
    if ((*v)[0].text == "visible")
        return Visibility::Visible;
    return std::nullopt;
}

void InlineStyle::SetPosition(Position position)
{
    Set(StylePropertyId::Position, {StyleToken::Keyword(position == Position::Absolute ? "absolute" : "relative")});
}

void InlineStyle::SetFlexDirection(FlexDirection direction)
{
    // Indexed by the enum's numeric value, so the names must stand in the order of the
    // enumerators; a change to FlexDirection needs the same change here.
    static const char* names[] = {"column", "column-reverse", "row", "row-reverse"};
    Set(StylePropertyId::FlexDirection, {StyleToken::Keyword(names[static_cast<int>(direction)])});
}

std::optional<Length> InlineStyle::GetLength(StylePropertyId id) const
{
    auto* v = Get(id);
    if (!v || v->size() != 1)
        return std::nullopt;
    auto& t = (*v)[0];
    if (t.type == StyleTokenType::Dimension && t.unit == DimensionUnit::Percent)
        return Length::Percent(t.number);
    // Percentages were taken above, so what is left counts as pixels, a bare number included: a
    // stored 12 reads back as 12 px.
    if (t.type == StyleTokenType::Dimension || t.type == StyleTokenType::Number)
        return Length::Px(t.number);
    if (t.type == StyleTokenType::Keyword && t.text == "auto")
        return Length::Auto();
    if (t.type == StyleTokenType::Keyword && t.text == "none")
        return Length::None();
    return std::nullopt;
}

// Unlike Set, this stores a null keyword as an ordinary value; removal goes through
// ClearCustomProperty.
void InlineStyle::SetCustomProperty(const std::string& name, StyleValues values)
{
    auto it = std::find_if(_custom.begin(), _custom.end(), [&](auto& p) { return p.first == name; });
    if (it != _custom.end())
        it->second = std::move(values);
    else
        _custom.emplace_back(name, std::move(values));
    // Count names no single property; it tells the callback that a custom property changed.
    Changed(StylePropertyId::Count);
}

void InlineStyle::ClearCustomProperty(const std::string& name)
{
    auto it = std::find_if(_custom.begin(), _custom.end(), [&](auto& p) { return p.first == name; });
    if (it == _custom.end())
        return;
    _custom.erase(it);
    Changed(StylePropertyId::Count);
}

} // namespace Zenvar::UIElements
