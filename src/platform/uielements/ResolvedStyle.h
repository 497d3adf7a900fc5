#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/uielements/StyleToken.h"
#include "platform/uielements/StyleTypes.h"

#include <map>
#include <string>

namespace Zenvar::UIElements
{

// An element's style after the cascade: every property has a value. Lengths keep
// their unit (percent and auto are resolved by the layout). Width, height, left and
// top read the layout's result; they are NaN until the element has been laid out.
struct ResolvedStyle
{
    DisplayStyle display = DisplayStyle::Flex;
    Visibility visibility = Visibility::Visible;
    Overflow overflow = Overflow::Visible;
    Position position = Position::Relative;
    Length left = Length::Auto(), top = Length::Auto(), right = Length::Auto(), bottom = Length::Auto();
    Length widthStyle = Length::Auto(), heightStyle = Length::Auto();
    Length minWidth = Length::Auto(), minHeight = Length::Auto();
    Length maxWidth = Length::None(), maxHeight = Length::None();
    Length marginLeft, marginTop, marginRight, marginBottom;
    Length paddingLeft, paddingTop, paddingRight, paddingBottom;
    float borderLeftWidth = 0, borderTopWidth = 0, borderRightWidth = 0, borderBottomWidth = 0;
    Engine::Color borderLeftColor, borderTopColor, borderRightColor, borderBottomColor;
    Length borderTopLeftRadius, borderTopRightRadius, borderBottomRightRadius, borderBottomLeftRadius;
    FlexDirection flexDirection = FlexDirection::Column;
    Wrap flexWrap = Wrap::NoWrap;
    float flexGrow = 0;
    float flexShrink = 1;
    Length flexBasis = Length::Auto();
    Justify justifyContent = Justify::FlexStart;
    Align alignItems = Align::Stretch;
    Align alignSelf = Align::Auto;
    Align alignContent = Align::FlexStart;
    float opacity = 1;
    Engine::Vector2 translate;            // px (percent resolved against own size)
    Length translateX, translateY;
    Engine::Vector2 scale{1, 1};
    float rotateDegrees = 0;
    Length transformOriginX = Length::Percent(50), transformOriginY = Length::Percent(50);
    Engine::Color color = Engine::Color::Black();
    Engine::Color backgroundColor = Engine::Color::Clear();
    std::string backgroundImage; // url or resource path; empty when none
    Engine::Color backgroundImageTintColor = Engine::Color::White();
    ScaleMode backgroundScaleMode = ScaleMode::StretchToFill;
    int sliceLeft = 0, sliceTop = 0, sliceRight = 0, sliceBottom = 0;
    std::string fontFamily; // url or resource path; empty for the default font
    float fontSize = 12;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAlign = TextAnchor::UpperLeft;
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    TextOverflow textOverflow = TextOverflow::Clip;
    float letterSpacing = 0;

    // Layout results (NaN before the first layout).
    float width = Undefined, height = Undefined;
    float x = Undefined, y = Undefined;

    // Custom properties (--name) visible at the element, already with var() resolved.
    std::map<std::string, StyleValues, std::less<>> customProperties;
};

} // namespace Zenvar::UIElements
