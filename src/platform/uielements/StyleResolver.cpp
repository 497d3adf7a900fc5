/*
 * Computes the final style of elements from style sheets, inline values and the parent's style.
 * Update walks the tree from the root down and calls Resolve on elements that need it; this order
 * matters because a child reads its parent's finished style. Resolve collects the matching rules,
 * sorts them from weakest to strongest, settles custom properties, then applies declarations one
 * after another so that later ones overwrite earlier ones. Each declaration passes through
 * Substitute, ExpandDeclaration and Apply, and a failure at any of these steps leaves the style as
 * the earlier declarations set it.
 */
#include "platform/uielements/StyleResolver.h"

#include "platform/uielements/StylePropertyId.h"
#include "platform/uielements/VisualElement.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Zenvar::UIElements
{

namespace
{

// Tests one simple selector against one element, without looking at its ancestors.
bool PartMatches(const StyleSelectorPart& part, const VisualElement& e)
{
    switch (part.type)
    {
    case StyleSelectorType::Wildcard:
        return true;
    case StyleSelectorType::Type:
        return e.TypeName() == part.value;
    case StyleSelectorType::Class:
        return e.ClassListContains(part.value);
    case StyleSelectorType::Name:
        return e.Name() == part.value;
    case StyleSelectorType::PseudoClass:
    {
        // A plain pseudo-class part needs all of its state bits to be set, while a negated part
        // fails as soon as any one of them is set.
        bool has = (e.GetPseudoStates() & part.states) == part.states;
        return part.negated ? !HasAny(e.GetPseudoStates(), part.states) : has;
    }
    }
    return false;
}

// All parts must hold on the same element; a selector with no parts matches everything.
bool CompoundMatches(const StyleSelector& selector, const VisualElement& e)
{
    for (auto& part : selector.parts)
        if (!PartMatches(part, e))
            return false;
    return true;
}

// Matches selectors[0..index] with selectors[index] on `e`.
bool MatchFrom(const StyleComplexSelector& complex, int index, const VisualElement& e)
{
    auto& selector = complex.selectors[static_cast<size_t>(index)];
    if (!CompoundMatches(selector, e))
        return false;
    if (index == 0)
        return true;
    // The relationship is stored on the right-hand selector and describes its link to the one
    // before it. A child link leaves a single candidate, the direct parent.
    if (selector.previousRelationship == StyleSelectorRelationship::Child)
        return e.Parent() && MatchFrom(complex, index - 1, *e.Parent());
    // Tries every ancestor, not just the nearest match. For A > B C, the closest B may not sit
    // directly under an A while one further up does, so a failed attempt must continue upwards.
    for (auto* a = e.Parent(); a; a = a->Parent())
        if (MatchFrom(complex, index - 1, *a))
            return true;
    return false;
}

// One rule that matched, with the keys that decide its place in the cascade. The rule pointer
// refers into the sheet, so the record is usable only while that sheet's rules stay in place.
struct MatchedRule
{
    int specificity;
    size_t order;
    const StyleRule* rule;
};

// Appends the matching rules of a sheet and its imports to out. The order counter is shared across
// all sheets of one Resolve call, which makes positions comparable between sheets.
void CollectSheet(const StyleSheet& sheet, const VisualElement& e, size_t& order, std::vector<MatchedRule>& out,
                  StyleStats& stats, int depth)
{
    // Bounds the recursion, so sheets that import each other in a loop still end.
    if (depth > 16)
        return;
    // Imports are visited first and get lower order numbers, so the importing sheet's own rules
    // win at equal specificity.
    for (auto& imported : sheet.Imports())
        CollectSheet(*imported, e, order, out, stats, depth + 1);
    for (auto& rule : sheet.Rules())
    {
        // A rule is recorded once, with the highest specificity among its matching selectors. The
        // value -1 means none matched, which keeps a match of specificity 0 distinct.
        int best = -1;
        for (auto& selector : rule.selectors)
        {
            ++stats.selectorsTested;
            // The cheap comparison comes first, so a selector that could not raise the result
            // skips the tree walk.
            if (selector.specificity > best &&
                MatchFrom(selector, static_cast<int>(selector.selectors.size()) - 1, e))
                best = selector.specificity;
        }
        // Counts rules that did not match too, so the number reflects source position alone.
        ++order;
        if (best >= 0)
            out.push_back({best, order, &rule});
    }
}

using CustomMap = std::map<std::string, StyleValues, std::less<>>;

// Replaces var() references; false when a reference cannot be resolved.
bool Substitute(const StyleValues& in, const CustomMap& custom, StyleValues& out, int depth)
{
    // Also ends circular references: --a: var(--a) recurses until the limit and then counts as
    // unresolvable.
    if (depth > StyleResolver::MaxVariableDepth)
        return false;
    for (auto& token : in)
    {
        if (token.type != StyleTokenType::Variable)
        {
            out.push_back(token);
            continue;
        }
        auto it = custom.find(token.text);
        if (it != custom.end())
        {
            if (!Substitute(it->second, custom, out, depth + 1))
                return false;
        }
        else if (!token.fallback.empty())
        {
            if (!Substitute(token.fallback, custom, out, depth + 1))
                return false;
        }
        else
            return false;
    }
    return true;
}

// Accepts exactly one token. A bare number counts as pixels, so 10 and 10px give the same length,
// while units other than pixel and percent are refused.
std::optional<Length> ToLength(const StyleValues& v)
{
    if (v.size() != 1)
        return std::nullopt;
    auto& t = v[0];
    if (t.type == StyleTokenType::Dimension && t.unit == DimensionUnit::Percent)
        return Length::Percent(t.number);
    if ((t.type == StyleTokenType::Dimension && t.unit == DimensionUnit::Pixel) || t.type == StyleTokenType::Number)
        return Length::Px(t.number);
    if (t.type == StyleTokenType::Keyword && t.text == "auto")
        return Length::Auto();
    if (t.type == StyleTokenType::Keyword && t.text == "none")
        return Length::None();
    return std::nullopt;
}

// For properties stored as a plain float. Percentages are refused because there is no base here to
// resolve them against.
std::optional<float> ToFloat(const StyleValues& v)
{
    if (v.size() != 1)
        return std::nullopt;
    if (v[0].type == StyleTokenType::Number ||
        (v[0].type == StyleTokenType::Dimension && v[0].unit == DimensionUnit::Pixel))
        return v[0].number;
    return std::nullopt;
}

std::optional<Engine::Color> ToColor(const StyleValues& v)
{
    if (v.size() == 1 && v[0].type == StyleTokenType::Color)
        return v[0].color;
    return std::nullopt;
}

std::optional<std::string> ToKeyword(const StyleValues& v)
{
    if (v.size() == 1 && v[0].type == StyleTokenType::Keyword)
        return v[0].text;
    return std::nullopt;
}

// The first entry of an inline table must be written as std::pair, since the enum type is deduced
// from it; the bare braces that follow cannot take part in deduction. Several names may map to the
// same value.
template <class E, size_t N>
std::optional<E> ToEnum(const StyleValues& v, const std::pair<const char*, E> (&table)[N])
{
    auto k = ToKeyword(v);
    if (!k)
        return std::nullopt;
    for (auto& [name, value] : table)
        if (*k == name)
            return value;
    return std::nullopt;
}

// Returns degrees, and a bare number is taken as degrees already. For example 0.25turn gives 90.
std::optional<float> ToAngle(const StyleToken& t)
{
    if (t.type == StyleTokenType::Number)
        return t.number;
    if (t.type != StyleTokenType::Dimension)
        return std::nullopt;
    switch (t.unit)
    {
    case DimensionUnit::Degree:
        return t.number;
    case DimensionUnit::Radian:
        return t.number * 180.0f / 3.14159265358979f;
    case DimensionUnit::Turn:
        return t.number * 360.0f;
    default:
        return std::nullopt;
    }
}

std::optional<Length> TokenLength(const StyleToken& t)
{
    return ToLength(StyleValues{t});
}

// The keyword none yields an empty path, which differs from nullopt: the first replaces the
// current value, the second keeps it.
std::optional<std::string> ToPath(const StyleValues& v)
{
    if (v.size() != 1)
        return std::nullopt;
    if (v[0].type == StyleTokenType::Url || v[0].type == StyleTokenType::String)
        return v[0].text;
    if (v[0].type == StyleTokenType::Keyword && v[0].text == "none")
        return std::string();
    return std::nullopt;
}

// A default-constructed style is the source of the initial values, so changing a member default in
// ResolvedStyle changes what initial means.
const ResolvedStyle& Initial()
{
    static const ResolvedStyle initial;
    return initial;
}

// Copies the initial (or, for inherited properties, the parent's) value.
void Reset(StylePropertyId id, ResolvedStyle& s, const ResolvedStyle& from)
{
    using Id = StylePropertyId;
    switch (id)
    {
    case Id::Display: s.display = from.display; break;
    case Id::Visibility: s.visibility = from.visibility; break;
    case Id::Overflow: s.overflow = from.overflow; break;
    case Id::Position: s.position = from.position; break;
    case Id::Left: s.left = from.left; break;
    case Id::Top: s.top = from.top; break;
    case Id::Right: s.right = from.right; break;
    case Id::Bottom: s.bottom = from.bottom; break;
    // Copies the requested size, not the width member, which Resolve carries over separately from
    // the previous style.
    case Id::Width: s.widthStyle = from.widthStyle; break;
    case Id::Height: s.heightStyle = from.heightStyle; break;
    case Id::MinWidth: s.minWidth = from.minWidth; break;
    case Id::MinHeight: s.minHeight = from.minHeight; break;
    case Id::MaxWidth: s.maxWidth = from.maxWidth; break;
    case Id::MaxHeight: s.maxHeight = from.maxHeight; break;
    case Id::MarginLeft: s.marginLeft = from.marginLeft; break;
    case Id::MarginTop: s.marginTop = from.marginTop; break;
    case Id::MarginRight: s.marginRight = from.marginRight; break;
    case Id::MarginBottom: s.marginBottom = from.marginBottom; break;
    case Id::PaddingLeft: s.paddingLeft = from.paddingLeft; break;
    case Id::PaddingTop: s.paddingTop = from.paddingTop; break;
    case Id::PaddingRight: s.paddingRight = from.paddingRight; break;
    case Id::PaddingBottom: s.paddingBottom = from.paddingBottom; break;
    case Id::BorderLeftWidth: s.borderLeftWidth = from.borderLeftWidth; break;
    case Id::BorderTopWidth: s.borderTopWidth = from.borderTopWidth; break;
    case Id::BorderRightWidth: s.borderRightWidth = from.borderRightWidth; break;
    case Id::BorderBottomWidth: s.borderBottomWidth = from.borderBottomWidth; break;
    case Id::BorderLeftColor: s.borderLeftColor = from.borderLeftColor; break;
    case Id::BorderTopColor: s.borderTopColor = from.borderTopColor; break;
    case Id::BorderRightColor: s.borderRightColor = from.borderRightColor; break;
    case Id::BorderBottomColor: s.borderBottomColor = from.borderBottomColor; break;
    case Id::BorderTopLeftRadius: s.borderTopLeftRadius = from.borderTopLeftRadius; break;
    case Id::BorderTopRightRadius: s.borderTopRightRadius = from.borderTopRightRadius; break;
    case Id::BorderBottomRightRadius: s.borderBottomRightRadius = from.borderBottomRightRadius; break;
    case Id::BorderBottomLeftRadius: s.borderBottomLeftRadius = from.borderBottomLeftRadius; break;
    case Id::FlexDirection: s.flexDirection = from.flexDirection; break;
    case Id::FlexWrap: s.flexWrap = from.flexWrap; break;
    case Id::FlexGrow: s.flexGrow = from.flexGrow; break;
    case Id::FlexShrink: s.flexShrink = from.flexShrink; break;
    case Id::FlexBasis: s.flexBasis = from.flexBasis; break;
    case Id::JustifyContent: s.justifyContent = from.justifyContent; break;
    case Id::AlignItems: s.alignItems = from.alignItems; break;
    case Id::AlignSelf: s.alignSelf = from.alignSelf; break;
    case Id::AlignContent: s.alignContent = from.alignContent; break;
    case Id::Opacity: s.opacity = from.opacity; break;
    // Translate and transform-origin each span two members, and both must be copied to keep the
    // pair consistent.
    case Id::Translate: s.translateX = from.translateX; s.translateY = from.translateY; break;
    case Id::Scale: s.scale = from.scale; break;
    case Id::Rotate: s.rotateDegrees = from.rotateDegrees; break;
    case Id::TransformOrigin: s.transformOriginX = from.transformOriginX; s.transformOriginY = from.transformOriginY; break;
    case Id::Color: s.color = from.color; break;
    case Id::BackgroundColor: s.backgroundColor = from.backgroundColor; break;
    case Id::BackgroundImage: s.backgroundImage = from.backgroundImage; break;
    case Id::BackgroundImageTintColor: s.backgroundImageTintColor = from.backgroundImageTintColor; break;
    case Id::BackgroundScaleMode: s.backgroundScaleMode = from.backgroundScaleMode; break;
    case Id::SliceLeft: s.sliceLeft = from.sliceLeft; break;
    case Id::SliceTop: s.sliceTop = from.sliceTop; break;
    case Id::SliceRight: s.sliceRight = from.sliceRight; break;
    case Id::SliceBottom: s.sliceBottom = from.sliceBottom; break;
    case Id::FontFamily: s.fontFamily = from.fontFamily; break;
    case Id::FontSize: s.fontSize = from.fontSize; break;
    case Id::FontStyle: s.fontStyle = from.fontStyle; break;
    case Id::TextAlign: s.textAlign = from.textAlign; break;
    case Id::WhiteSpace: s.whiteSpace = from.whiteSpace; break;
    case Id::TextOverflow: s.textOverflow = from.textOverflow; break;
    case Id::LetterSpacing: s.letterSpacing = from.letterSpacing; break;
    case Id::Count: break;
    }
}

// Applies one longhand; an invalid value leaves the property as it was.
void Apply(StylePropertyId id, const StyleValues& v, ResolvedStyle& s, const ResolvedStyle& parent)
{
    using Id = StylePropertyId;
    // These keywords work for every property, so they are handled before the switch and its type
    // checks. With unset, color takes the parent's value while width returns to its initial one.
    if (auto k = ToKeyword(v); k && (*k == "initial" || *k == "unset" || *k == "inherit"))
    {
        bool inherit = *k == "inherit" || (*k == "unset" && IsInherited(id));
        Reset(id, s, inherit ? parent : Initial());
        return;
    }
    // The helpers below write only after a successful conversion, which is how a bad value keeps
    // the result of an earlier declaration.
    auto length = [&](Length& target) {
        if (auto l = ToLength(v))
            target = *l;
    };
    auto number = [&](float& target) {
        if (auto f = ToFloat(v))
            target = *f;
    };
    auto color = [&](Engine::Color& target) {
        if (auto c = ToColor(v))
            target = *c;
    };
    auto integer = [&](int& target) {
        // Negative input becomes 0 and the rest is rounded to nearest: -4 gives 0 and 2.5 gives 3.
        if (auto f = ToFloat(v))
            target = static_cast<int>(std::lround(std::max(0.0f, *f)));
    };
    // Shared by the three align properties. The entry auto is in the table for align-self; the
    // other two filter it out.
    static const std::pair<const char*, Align> aligns[] = {{"auto", Align::Auto},
                                                           {"flex-start", Align::FlexStart},
                                                           {"start", Align::FlexStart},
                                                           {"center", Align::Center},
                                                           {"flex-end", Align::FlexEnd},
                                                           {"end", Align::FlexEnd},
                                                           {"stretch", Align::Stretch}};
    switch (id)
    {
    case Id::Display:
        if (auto e = ToEnum(v, {std::pair{"flex", DisplayStyle::Flex}, {"none", DisplayStyle::None}}))
            s.display = *e;
        break;
    case Id::Visibility:
        if (auto e = ToEnum(v, {std::pair{"visible", Visibility::Visible}, {"hidden", Visibility::Hidden}}))
            s.visibility = *e;
        break;
    case Id::Overflow:
        if (auto e = ToEnum(v, {std::pair{"visible", Overflow::Visible}, {"hidden", Overflow::Hidden}}))
            s.overflow = *e;
        break;
    case Id::Position:
        if (auto e = ToEnum(v, {std::pair{"relative", Position::Relative}, {"absolute", Position::Absolute}}))
            s.position = *e;
        break;
    // The properties using this helper also accept auto and none, since ToLength does not know
    // which property it serves.
    case Id::Left: length(s.left); break;
    case Id::Top: length(s.top); break;
    case Id::Right: length(s.right); break;
    case Id::Bottom: length(s.bottom); break;
    case Id::Width: length(s.widthStyle); break;
    case Id::Height: length(s.heightStyle); break;
    case Id::MinWidth: length(s.minWidth); break;
    case Id::MinHeight: length(s.minHeight); break;
    case Id::MaxWidth: length(s.maxWidth); break;
    case Id::MaxHeight: length(s.maxHeight); break;
    case Id::MarginLeft: length(s.marginLeft); break;
    case Id::MarginTop: length(s.marginTop); break;
    case Id::MarginRight: length(s.marginRight); break;
    case Id::MarginBottom: length(s.marginBottom); break;
    case Id::PaddingLeft: length(s.paddingLeft); break;
    case Id::PaddingTop: length(s.paddingTop); break;
    case Id::PaddingRight: length(s.paddingRight); break;
    case Id::PaddingBottom: length(s.paddingBottom); break;
    // Border widths are plain floats, so percentages and keywords leave them unchanged.
    case Id::BorderLeftWidth: number(s.borderLeftWidth); break;
    case Id::BorderTopWidth: number(s.borderTopWidth); break;
    case Id::BorderRightWidth: number(s.borderRightWidth); break;
    case Id::BorderBottomWidth: number(s.borderBottomWidth); break;
    case Id::BorderLeftColor: color(s.borderLeftColor); break;
    case Id::BorderTopColor: color(s.borderTopColor); break;
    case Id::BorderRightColor: color(s.borderRightColor); break;
    case Id::BorderBottomColor: color(s.borderBottomColor); break;
    case Id::BorderTopLeftRadius: length(s.borderTopLeftRadius); break;
    case Id::BorderTopRightRadius: length(s.borderTopRightRadius); break;
    case Id::BorderBottomRightRadius: length(s.borderBottomRightRadius); break;
    case Id::BorderBottomLeftRadius: length(s.borderBottomLeftRadius); break;
    case Id::FlexDirection:
        if (auto e = ToEnum(v, {std::pair{"column", FlexDirection::Column},
                                {"column-reverse", FlexDirection::ColumnReverse},
                                {"row", FlexDirection::Row},
                                {"row-reverse", FlexDirection::RowReverse}}))
            s.flexDirection = *e;
        break;
    case Id::FlexWrap:
        if (auto e = ToEnum(v, {std::pair{"nowrap", Wrap::NoWrap}, {"wrap", Wrap::Wrap}, {"wrap-reverse", Wrap::WrapReverse}}))
            s.flexWrap = *e;
        break;
    // The clamp follows the assignment, so a negative factor such as -1 is stored as 0 instead of
    // being ignored.
    case Id::FlexGrow: number(s.flexGrow); s.flexGrow = std::max(0.0f, s.flexGrow); break;
    case Id::FlexShrink: number(s.flexShrink); s.flexShrink = std::max(0.0f, s.flexShrink); break;
    case Id::FlexBasis: length(s.flexBasis); break;
    case Id::JustifyContent:
        if (auto e = ToEnum(v, {std::pair{"flex-start", Justify::FlexStart},
                                {"start", Justify::FlexStart},
                                {"center", Justify::Center},
                                {"flex-end", Justify::FlexEnd},
                                {"end", Justify::FlexEnd},
                                {"space-between", Justify::SpaceBetween},
                                {"space-around", Justify::SpaceAround},
                                {"space-evenly", Justify::SpaceEvenly}}))
            s.justifyContent = *e;
        break;
    case Id::AlignItems:
        // auto is skipped here and the previous alignment stays in force.
        if (auto e = ToEnum(v, aligns); e && *e != Align::Auto)
            s.alignItems = *e;
        break;
    case Id::AlignSelf:
        if (auto e = ToEnum(v, aligns))
            s.alignSelf = *e;
        break;
    case Id::AlignContent:
        if (auto e = ToEnum(v, aligns); e && *e != Align::Auto)
            s.alignContent = *e;
        break;
    case Id::Opacity:
        number(s.opacity);
        // Out-of-range numbers are pulled to the nearest limit: 1.5 is stored as 1.
        s.opacity = std::clamp(s.opacity, 0.0f, 1.0f);
        break;
    case Id::Translate:
        if (v.size() == 1 && ToKeyword(v) == "none")
        {
            s.translateX = s.translateY = Length::Px(0);
        }
        else if (!v.empty() && v.size() <= 2)
        {
            auto x = TokenLength(v[0]);
            // With one value the vertical offset is 0px. Both axes must be usable before either is
            // written, so a bad second value cannot leave a half-applied translation.
            auto y = v.size() == 2 ? TokenLength(v[1]) : std::optional<Length>(Length::Px(0));
            if (x && y && x->IsValue() && y->IsValue())
            {
                s.translateX = *x;
                s.translateY = *y;
            }
        }
        break;
    case Id::Scale:
        if (v.size() == 1 && ToKeyword(v) == "none")
            s.scale = {1, 1};
        else if (!v.empty() && v.size() <= 2 && v[0].type == StyleTokenType::Number &&
                 v.back().type == StyleTokenType::Number)
            s.scale = {v[0].number, v.back().number};
        break;
    case Id::Rotate:
        if (v.size() == 1 && ToKeyword(v) == "none")
            s.rotateDegrees = 0;
        else if (v.size() == 1)
            if (auto a = ToAngle(v[0]))
                s.rotateDegrees = *a;
        break;
    case Id::TransformOrigin:
    {
        // Turns a keyword or length into a position on one axis. Side names depend on the axis:
        // left is valid only horizontally and top only vertically, while center gives 50% on
        // either.
        auto axis = [](const StyleToken& t, bool horizontal) -> std::optional<Length> {
            if (t.type == StyleTokenType::Keyword)
            {
                if (t.text == "center")
                    return Length::Percent(50);
                if (t.text == (horizontal ? "left" : "top"))
                    return Length::Percent(0);
                if (t.text == (horizontal ? "right" : "bottom"))
                    return Length::Percent(100);
                return std::nullopt;
            }
            auto l = TokenLength(t);
            if (l && l->IsValue())
                return l;
            return std::nullopt;
        };
        if (v.size() == 2)
        {
            // Two values are read as horizontal then vertical, and nothing is written unless both
            // are valid.
            auto x = axis(v[0], true), y = axis(v[1], false);
            if (x && y)
            {
                s.transformOriginX = *x;
                s.transformOriginY = *y;
            }
        }
        else if (v.size() == 1)
        {
            // A single value is tried as horizontal first, so a lone length sets the x origin. The
            // keyword top fails that test and is then read as vertical, giving 50% and 0%. The
            // axis not named is centred.
            if (auto x = axis(v[0], true))
            {
                s.transformOriginX = *x;
                s.transformOriginY = Length::Percent(50);
            }
            else if (auto y = axis(v[0], false))
            {
                s.transformOriginX = Length::Percent(50);
                s.transformOriginY = *y;
            }
        }
        break;
    }
    case Id::Color: color(s.color); break;
    case Id::BackgroundColor: color(s.backgroundColor); break;
    case Id::BackgroundImage:
        if (auto p = ToPath(v))
            s.backgroundImage = *p;
        break;
    case Id::BackgroundImageTintColor: color(s.backgroundImageTintColor); break;
    case Id::BackgroundScaleMode:
        // Several modes have two spellings; stretch and stretch-to-fill, for instance, select the
        // same one.
        if (auto e = ToEnum(v, {std::pair{"stretch-to-fill", ScaleMode::StretchToFill},
                                {"stretch", ScaleMode::StretchToFill},
                                {"scale-and-crop", ScaleMode::ScaleAndCrop},
                                {"fill", ScaleMode::ScaleAndCrop},
                                {"scale-to-fit", ScaleMode::ScaleToFit},
                                {"fit", ScaleMode::ScaleToFit},
                                {"nine-slice", ScaleMode::NineSlice}}))
            s.backgroundScaleMode = *e;
        break;
    case Id::SliceLeft: integer(s.sliceLeft); break;
    case Id::SliceTop: integer(s.sliceTop); break;
    case Id::SliceRight: integer(s.sliceRight); break;
    case Id::SliceBottom: integer(s.sliceBottom); break;
    case Id::FontFamily:
        if (auto p = ToPath(v))
            s.fontFamily = *p;
        break;
    case Id::FontSize:
        // Percentages use the parent's font size, not the one built so far, so repeated
        // declarations do not compound. With a parent size of 20, 150% gives 30. The stored result
        // is a plain number, which is what children then inherit.
        if (auto l = ToLength(v); l && l->IsValue())
            s.fontSize = std::max(0.0f, l->unit == LengthUnit::Percent ? parent.fontSize * l->value / 100 : l->value);
        break;
    case Id::FontStyle:
        if (auto e = ToEnum(v, {std::pair{"normal", FontStyle::Normal},
                                {"bold", FontStyle::Bold},
                                {"italic", FontStyle::Italic},
                                {"bold-and-italic", FontStyle::BoldAndItalic}}))
            s.fontStyle = *e;
        break;
    case Id::TextAlign:
        if (auto e = ToEnum(v, {std::pair{"upper-left", TextAnchor::UpperLeft},
                                {"upper-center", TextAnchor::UpperCenter},
                                {"upper-right", TextAnchor::UpperRight},
                                {"middle-left", TextAnchor::MiddleLeft},
                                {"middle-center", TextAnchor::MiddleCenter},
                                {"middle-right", TextAnchor::MiddleRight},
                                {"lower-left", TextAnchor::LowerLeft},
                                {"lower-center", TextAnchor::LowerCenter},
                                {"lower-right", TextAnchor::LowerRight},
                                {"left", TextAnchor::UpperLeft},
                                {"center", TextAnchor::UpperCenter},
                                {"right", TextAnchor::UpperRight}}))
            s.textAlign = *e;
        break;
    case Id::WhiteSpace:
        if (auto e = ToEnum(v, {std::pair{"normal", WhiteSpace::Normal}, {"nowrap", WhiteSpace::NoWrap}}))
            s.whiteSpace = *e;
        break;
    case Id::TextOverflow:
        if (auto e = ToEnum(v, {std::pair{"clip", TextOverflow::Clip}, {"ellipsis", TextOverflow::Ellipsis}}))
            s.textOverflow = *e;
        break;
    case Id::LetterSpacing: number(s.letterSpacing); break;
    case Id::Count: break;
    }
}

// Decides whether a style change calls for a new layout. Colours, corner radii, opacity,
// transforms, backgrounds and text alignment are left out, so changing only those does not mark
// layout dirty here. A new property that affects size or placement must be added, or its changes
// will not trigger layout through this check.
bool LayoutAffecting(const ResolvedStyle& a, const ResolvedStyle& b)
{
    return a.display != b.display || a.position != b.position || a.left != b.left || a.top != b.top ||
           a.right != b.right || a.bottom != b.bottom || a.widthStyle != b.widthStyle ||
           a.heightStyle != b.heightStyle || a.minWidth != b.minWidth || a.minHeight != b.minHeight ||
           a.maxWidth != b.maxWidth || a.maxHeight != b.maxHeight || a.marginLeft != b.marginLeft ||
           a.marginTop != b.marginTop || a.marginRight != b.marginRight || a.marginBottom != b.marginBottom ||
           a.paddingLeft != b.paddingLeft || a.paddingTop != b.paddingTop || a.paddingRight != b.paddingRight ||
           a.paddingBottom != b.paddingBottom || a.borderLeftWidth != b.borderLeftWidth ||
           a.borderTopWidth != b.borderTopWidth || a.borderRightWidth != b.borderRightWidth ||
           a.borderBottomWidth != b.borderBottomWidth || a.flexDirection != b.flexDirection ||
           a.flexWrap != b.flexWrap || a.flexGrow != b.flexGrow || a.flexShrink != b.flexShrink ||
           a.flexBasis != b.flexBasis || a.justifyContent != b.justifyContent || a.alignItems != b.alignItems ||
           a.alignSelf != b.alignSelf || a.alignContent != b.alignContent || a.fontFamily != b.fontFamily ||
           a.fontSize != b.fontSize || a.fontStyle != b.fontStyle || a.whiteSpace != b.whiteSpace ||
           a.letterSpacing != b.letterSpacing || a.textOverflow != b.textOverflow;
}

} // namespace

// Starts at the last selector, the one that describes the element itself. The empty check is
// needed because the index would otherwise be -1.
bool StyleResolver::Matches(const StyleComplexSelector& selector, const VisualElement& element)
{
    if (selector.selectors.empty())
        return false;
    return MatchFrom(selector, static_cast<int>(selector.selectors.size()) - 1, element);
}

// Recomputes the whole style of one element from scratch instead of patching the old one. The
// parent must already be resolved, because inherited values, custom properties and percentage font
// sizes are read from it.
void StyleResolver::Resolve(VisualElement& e, StyleStats& stats)
{
    ++stats.elementsResolved;
    // Holds the element followed by its ancestors up to the root, because a sheet attached to any
    // of them can apply to this element.
    std::vector<const VisualElement*> chain;
    for (auto* a = &e; a; a = a->Parent())
        chain.push_back(a);
    std::vector<MatchedRule> matched;
    size_t order = 0;
    // Walks the chain backwards, root first. Sheets nearer the element get higher order numbers
    // and win ties, though a more specific rule from a distant sheet still beats them.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& sheet : (*it)->StyleSheets())
            CollectSheet(*sheet, e, order, matched, stats, 0);
    // Sorts in ascending strength: a later rule of specificity 10 still comes before an earlier
    // one of 20, and source order decides between equals.
    std::stable_sort(matched.begin(), matched.end(), [](const MatchedRule& a, const MatchedRule& b) {
        return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
    });

    // Stands in for the parent at the top of the tree, so the code below needs no separate root
    // case.
    static const ResolvedStyle rootParent;
    const ResolvedStyle& parent = e.Parent() ? e.Parent()->ResolvedStyle() : rootParent;

    // Custom properties inherit; later declarations win; inline values last.
    CustomMap raw(parent.customProperties.begin(), parent.customProperties.end());
    // Remembers which names were set on this element. Values inherited from a resolved parent have
    // had their references replaced already and need no second pass.
    std::vector<std::string> declared;
    for (auto& m : matched)
        for (auto& p : m.rule->properties)
            if (p.name.rfind("--", 0) == 0)
            {
                raw[p.name] = p.values;
                declared.push_back(p.name);
            }
    for (auto& [name, values] : e.Style().CustomProperties())
    {
        raw[name] = values;
        declared.push_back(name);
    }
    // References are looked up in raw while results go to this copy, so the outcome does not
    // depend on the order in which names were declared. It also makes a name listed twice
    // harmless.
    CustomMap custom = raw;
    for (auto& name : declared)
    {
        StyleValues resolved;
        // A name that cannot be resolved is erased, not kept with its old value, so a declaration
        // that refers to it can still use its own fallback.
        if (Substitute(raw[name], raw, resolved, 0))
            custom[name] = std::move(resolved);
        else
            custom.erase(name);
    }

    // Starts from the initial values; the loop below replaces just the inherited properties with
    // the parent's, before any declaration is applied.
    ResolvedStyle s;
    for (size_t i = 0; i < StylePropertyCount; ++i)
        if (IsInherited(static_cast<StylePropertyId>(i)))
            Reset(static_cast<StylePropertyId>(i), s, parent);

    // Substitution must come before expansion: margin: var(--m) can be split into sides only once
    // the number of values in --m is known.
    auto applyDeclaration = [&](std::string_view name, const StyleValues& values) {
        StyleValues substituted;
        if (!Substitute(values, custom, substituted, 0))
            return; // an unresolved reference makes the declaration invalid
        auto expanded = ExpandDeclaration(name, substituted);
        if (!expanded)
            return;
        // A shorthand can yield several longhands, and each is checked on its own in Apply.
        for (auto& [id, v] : *expanded)
            Apply(id, v, s, parent);
    };
    // Custom properties were settled above and are skipped here. The sorted order does the work of
    // the cascade, since each rule simply overwrites the weaker ones before it.
    for (auto& m : matched)
        for (auto& p : m.rule->properties)
            if (p.name.rfind("--", 0) != 0)
                applyDeclaration(p.name, p.values);
    // Inline values come last and so override every sheet rule, whatever its specificity.
    for (auto& [id, values] : e.Style().Values())
        applyDeclaration(StylePropertyName(id), values);

    auto& target = e.MutableResolvedStyle();
    // Must be computed before target is overwritten, as it compares the old style with the new. An
    // element resolved for the first time always needs layout.
    bool layoutChanged = !e.IsStyleResolved() || LayoutAffecting(target, s);
    // These four are carried over from the previous style and not derived from declarations.
    // Without the copy, a change of colour alone would reset the element's geometry with no layout
    // pass requested to restore it.
    s.width = target.width;
    s.height = target.height;
    s.x = target.x;
    s.y = target.y;
    // The map is moved only now because applyDeclaration reads it until the last declaration is
    // done. Children start from this stored map.
    s.customProperties = std::move(custom);
    target = std::move(s);
    e.SetStyleResolved();
    if (layoutChanged)
        e.MarkLayoutDirtyUpwards();
    // Repaint is requested on every resolve, even when no value differs.
    e.MarkDirtyRepaint();
    // Called last, so the element sees its new style already in place.
    e.OnStyleResolved();
}

// Visits an element before its children and skips subtrees with nothing to do. With force set, the
// element is resolved even if it carries no dirty mark.
void StyleResolver::UpdateRecursive(VisualElement& e, bool force, StyleStats& stats)
{
    // A sheet changed at run time renews the subtree it applies to.
    for (size_t i = 0; i < e._styleSheets.size(); ++i)
        if (e._sheetVersions[i] != e._styleSheets[i]->Version())
        {
            // Stores the version seen, so the same change does not force the subtree again on the
            // next update.
            e._sheetVersions[i] = e._styleSheets[i]->Version();
            force = true;
        }
    bool self = force || e.StyleDirty() || !e.IsStyleResolved();
    if (self)
        Resolve(e, stats);
    // A clean element whose descendants are clean too ends the walk here. If only a descendant is
    // dirty, the walk continues without resolving this element.
    if (!self && !e.ChildStyleDirty() && !force)
        return;
    e.ClearChildStyleDirty();
    for (auto& child : e.HierarchyChildren())
        UpdateRecursive(*child, self, stats);
}

// Starts unforced, so the work done depends on dirty marks, unresolved elements and changed sheet
// versions. The returned counters cover this call alone.
StyleStats StyleResolver::Update(VisualElement& root)
{
    StyleStats stats;
    UpdateRecursive(root, false, stats);
    return stats;
}

} // namespace Zenvar::UIElements
