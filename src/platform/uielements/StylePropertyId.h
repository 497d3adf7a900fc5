#pragma once

#include "platform/uielements/StyleToken.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Zenvar::UIElements
{

// Every style property the toolkit understands. Shorthands (margin, padding,
// border-width, border-color, border-radius, flex, inset) expand to these.
enum class StylePropertyId : uint8_t
{
    Display,
    Visibility,
    Overflow,
    Position,
    Left,
    Top,
    Right,
    Bottom,
    Width,
    Height,
    MinWidth,
    MinHeight,
    MaxWidth,
    MaxHeight,
    MarginLeft,
    MarginTop,
    MarginRight,
    MarginBottom,
    PaddingLeft,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    BorderLeftWidth,
    BorderTopWidth,
    BorderRightWidth,
    BorderBottomWidth,
    BorderLeftColor,
    BorderTopColor,
    BorderRightColor,
    BorderBottomColor,
    BorderTopLeftRadius,
    BorderTopRightRadius,
    BorderBottomRightRadius,
    BorderBottomLeftRadius,
    FlexDirection,
    FlexWrap,
    FlexGrow,
    FlexShrink,
    FlexBasis,
    JustifyContent,
    AlignItems,
    AlignSelf,
    AlignContent,
    Opacity,
    Translate,
    Scale,
    Rotate,
    TransformOrigin,
    Color,
    BackgroundColor,
    BackgroundImage,
    BackgroundImageTintColor,
    BackgroundScaleMode,
    SliceLeft,
    SliceTop,
    SliceRight,
    SliceBottom,
    FontFamily,
    FontSize,
    FontStyle,
    TextAlign,
    WhiteSpace,
    TextOverflow,
    LetterSpacing,
    Count,
};

constexpr size_t StylePropertyCount = static_cast<size_t>(StylePropertyId::Count);

std::string_view StylePropertyName(StylePropertyId id);
std::optional<StylePropertyId> FindStyleProperty(std::string_view name);
// Inherited properties take their parent's value when no rule sets them.
bool IsInherited(StylePropertyId id);

// Expands one declaration (`name: values`) into longhand properties; shorthands
// that still hold var() references expand after the variables are substituted.
// Nothing when the name is unknown or the values do not fit the shorthand.
std::optional<std::vector<std::pair<StylePropertyId, StyleValues>>> ExpandDeclaration(std::string_view name,
                                                                                      const StyleValues& values);

} // namespace Zenvar::UIElements
