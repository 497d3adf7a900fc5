/*
 * Maps style property ids to their text names and back, and turns one written declaration into
 * longhand properties. ExpandDeclaration first tries the name as a longhand and only then as a
 * shorthand, so a longhand passes through with its values unchecked. Four-sided shorthands share
 * one splitting path, while flex and the border family have their own token loops. Values that do
 * not fit a shorthand give nullopt for the whole declaration, never a partial result.
 */
#include "platform/uielements/StylePropertyId.h"

#include <array>

namespace Zenvar::UIElements
{

namespace
{

// Indexed by the numeric value of StylePropertyId, so the order here must follow the enum exactly.
// An extra entry fails to compile, but a missing one only leaves an empty name at the end, and a
// swap silently maps names to the wrong property.
constexpr std::array<std::string_view, StylePropertyCount> Names = {
    "display",
    "visibility",
    "overflow",
    "position",
    "left",
    "top",
    "right",
    "bottom",
    "width",
    "height",
    "min-width",
    "min-height",
    "max-width",
    "max-height",
    "margin-left",
    "margin-top",
    "margin-right",
    "margin-bottom",
    "padding-left",
    "padding-top",
    "padding-right",
    "padding-bottom",
    "border-left-width",
    "border-top-width",
    "border-right-width",
    "border-bottom-width",
    "border-left-color",
    "border-top-color",
    "border-right-color",
    "border-bottom-color",
    "border-top-left-radius",
    "border-top-right-radius",
    "border-bottom-right-radius",
    "border-bottom-left-radius",
    "flex-direction",
    "flex-wrap",
    "flex-grow",
    "flex-shrink",
    "flex-basis",
    "justify-content",
    "align-items",
    "align-self",
    "align-content",
    "opacity",
    "translate",
    "scale",
    "rotate",
    "transform-origin",
    "color",
    "background-color",
    "background-image",
    "background-image-tint-color",
    "background-scale-mode",
    "slice-left",
    "slice-top",
    "slice-right",
    "slice-bottom",
    "font-family",
    "font-size",
    "font-style",
    "text-align",
    "white-space",
    "text-overflow",
    "letter-spacing",
};

using Id = StylePropertyId;

// Splits values into the 1-4 box form (top, right, bottom, left).
std::optional<std::array<StyleValues, 4>> Box(const StyleValues& values)
{
    // Rejecting sizes outside 1 to 4 here is what lets the switch below treat its default as
    // exactly four values.
    if (values.empty() || values.size() > 4)
        return std::nullopt;
    for (auto& v : values)
        if (v.type == StyleTokenType::Comma)
            return std::nullopt;
    // Wraps a single token in its own list, because each side becomes a separate longhand
    // declaration.
    auto at = [&](size_t i) { return StyleValues{values[i]}; };
    switch (values.size())
    {
    case 1:
        return std::array{at(0), at(0), at(0), at(0)};
    case 2:
        return std::array{at(0), at(1), at(0), at(1)};
    // With three values the left side copies the right one: 1px 2px 3px gives top 1px, right 2px,
    // bottom 3px, left 2px.
    case 3:
        return std::array{at(0), at(1), at(2), at(1)};
    default:
        return std::array{at(0), at(1), at(2), at(3)};
    }
}

// Looks at top-level tokens only; fallback lists inside a token are not searched.
bool HasVariable(const StyleValues& values)
{
    for (auto& v : values)
        if (v.type == StyleTokenType::Variable)
            return true;
    return false;
}

} // namespace

// Indexes without a bounds check, so the id must be below Count.
std::string_view StylePropertyName(StylePropertyId id) { return Names[static_cast<size_t>(id)]; }

// Linear search with an exact, case-sensitive match. Shorthand names such as margin are not in the
// table and give nullopt, which is how ExpandDeclaration tells them apart.
std::optional<StylePropertyId> FindStyleProperty(std::string_view name)
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name)
            return static_cast<StylePropertyId>(i);
    return std::nullopt;
}

// The resolver uses this both to seed a new style from the parent and to decide whether unset
// means inherit or initial.
bool IsInherited(StylePropertyId id)
{
    switch (id)
    {
    case Id::Visibility:
    case Id::Color:
    case Id::FontFamily:
    case Id::FontSize:
    case Id::FontStyle:
    case Id::TextAlign:
    case Id::WhiteSpace:
    case Id::LetterSpacing:
        return true;
    default:
        return false;
    }
}

std::optional<std::vector<std::pair<StylePropertyId, StyleValues>>> ExpandDeclaration(std::string_view name,
                                                                                      const StyleValues& values)
{
    using Out = std::vector<std::pair<StylePropertyId, StyleValues>>;
    if (auto id = FindStyleProperty(name))
        return Out{{*id, values}};
    // Parameters run top, right, bottom, left to match the order Box returns, which differs from
    // the left-first order of the enum.
    auto box = [&](Id top, Id right, Id bottom, Id left) -> std::optional<Out> {
        // A lone variable or initial applies to all four sides as it stands, so no splitting is
        // needed.
        if (values.size() == 1 && (values[0].type == StyleTokenType::Variable ||
                                   (values[0].type == StyleTokenType::Keyword && values[0].text == "initial")))
            return Out{{top, values}, {right, values}, {bottom, values}, {left, values}};
        // A variable among other tokens may stand for several values, so the side each token
        // belongs to cannot be known yet.
        if (HasVariable(values))
            return std::nullopt;
        auto parts = Box(values);
        if (!parts)
            return std::nullopt;
        return Out{{top, (*parts)[0]}, {right, (*parts)[1]}, {bottom, (*parts)[2]}, {left, (*parts)[3]}};
    };
    if (name == "margin")
        return box(Id::MarginTop, Id::MarginRight, Id::MarginBottom, Id::MarginLeft);
    if (name == "padding")
        return box(Id::PaddingTop, Id::PaddingRight, Id::PaddingBottom, Id::PaddingLeft);
    if (name == "border-width")
        return box(Id::BorderTopWidth, Id::BorderRightWidth, Id::BorderBottomWidth, Id::BorderLeftWidth);
    if (name == "border-color")
        return box(Id::BorderTopColor, Id::BorderRightColor, Id::BorderBottomColor, Id::BorderLeftColor);
    // Corners take the four slots clockwise from the top left, so two values pair the diagonally
    // opposite corners.
    if (name == "border-radius")
        return box(Id::BorderTopLeftRadius, Id::BorderTopRightRadius, Id::BorderBottomRightRadius,
                   Id::BorderBottomLeftRadius);
    if (name == "inset")
        return box(Id::Top, Id::Right, Id::Bottom, Id::Left);
    if (name == "slice")
        return box(Id::SliceTop, Id::SliceRight, Id::SliceBottom, Id::SliceLeft);
    if (name == "flex")
    {
        // flex: none | auto | <grow> [<shrink>] [<basis>]
        if (HasVariable(values) && values.size() != 1)
            return std::nullopt;
        // A single variable could hold grow, shrink, basis or a mix, so it cannot be assigned to
        // one longhand.
        if (values.size() == 1 && values[0].type == StyleTokenType::Variable)
            return std::nullopt;
        if (values.size() == 1 && values[0].type == StyleTokenType::Keyword)
        {
            if (values[0].text == "none")
                return Out{{Id::FlexGrow, {StyleToken::Number(0)}},
                           {Id::FlexShrink, {StyleToken::Number(0)}},
                           {Id::FlexBasis, {StyleToken::Keyword("auto")}}};
            if (values[0].text == "auto")
                return Out{{Id::FlexGrow, {StyleToken::Number(1)}},
                           {Id::FlexShrink, {StyleToken::Number(1)}},
                           {Id::FlexBasis, {StyleToken::Keyword("auto")}}};
            if (values[0].text == "initial")
                return Out{{Id::FlexGrow, values}, {Id::FlexShrink, values}, {Id::FlexBasis, values}};
            return std::nullopt;
        }
        // Defaults for parts left out: flex: 2 becomes grow 2, shrink 1, basis 0%.
        StyleValues grow{StyleToken::Number(0)}, shrink{StyleToken::Number(1)},
            basis{StyleToken::Dimension(0, DimensionUnit::Percent)};
        size_t numbers = 0;
        bool basisSeen = false;
        for (auto& v : values)
        {
            // The first number is grow and the second shrink, and both must come before the basis.
            // So 1 0 30px is accepted, while 30px 1 and a third number are rejected.
            if (v.type == StyleTokenType::Number && numbers < 2 && !basisSeen)
            {
                (numbers == 0 ? grow : shrink) = {v};
                ++numbers;
            }
            else if ((v.type == StyleTokenType::Dimension || (v.type == StyleTokenType::Keyword && v.text == "auto")) &&
                     !basisSeen)
            {
                basis = {v};
                basisSeen = true;
            }
            else
                return std::nullopt;
        }
        // A basis given alone still grows: flex: 30px becomes grow 1, shrink 1, basis 30px.
        if (numbers == 0)
            grow = {StyleToken::Number(1)};
        return Out{{Id::FlexGrow, grow}, {Id::FlexShrink, shrink}, {Id::FlexBasis, basis}};
    }
    if (name == "border-top" || name == "border-right" || name == "border-bottom" || name == "border-left" ||
        name == "border")
    {
        // border: <width> <color> in either order.
        StyleValues width, color;
        // If two tokens of the same kind appear, the later one wins. The keyword solid is accepted
        // but produces no property.
        for (auto& v : values)
        {
            if (v.type == StyleTokenType::Dimension || v.type == StyleTokenType::Number)
                width = {v};
            else if (v.type == StyleTokenType::Color)
                color = {v};
            else if (!(v.type == StyleTokenType::Keyword && v.text == "solid"))
                return std::nullopt;
        }
        Out out;
        // Emits only the parts that were written, so border-top: 2px sets the width and leaves the
        // colour from earlier declarations alone.
        auto side = [&](Id w, Id c) {
            if (!width.empty())
                out.push_back({w, width});
            if (!color.empty())
                out.push_back({c, color});
        };
        if (name == "border" || name == "border-top")
            side(Id::BorderTopWidth, Id::BorderTopColor);
        if (name == "border" || name == "border-right")
            side(Id::BorderRightWidth, Id::BorderRightColor);
        if (name == "border" || name == "border-bottom")
            side(Id::BorderBottomWidth, Id::BorderBottomColor);
        if (name == "border" || name == "border-left")
            side(Id::BorderLeftWidth, Id::BorderLeftColor);
        return out;
    }
    return std::nullopt;
}

} // namespace Zenvar::UIElements
