#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Zenvar::UIElements
{

// A keyword that a style value may carry instead of a concrete value.
enum class StyleKeyword : uint8_t
{
    Undefined, // no value given: the cascade decides
    Null,
    Auto,
    None,
    Initial,
};

enum class LengthUnit : uint8_t
{
    Pixel,
    Percent,
};

// A length in pixels or percent of the containing box, or a keyword (auto, none).
struct Length
{
    float value = 0;
    LengthUnit unit = LengthUnit::Pixel;
    StyleKeyword keyword = StyleKeyword::Undefined;

    constexpr Length() = default;
    constexpr Length(float v, LengthUnit u = LengthUnit::Pixel) : value(v), unit(u) {}
    static constexpr Length Px(float v) { return {v, LengthUnit::Pixel}; }
    static constexpr Length Percent(float v) { return {v, LengthUnit::Percent}; }
    static constexpr Length Auto()
    {
        Length l;
        l.keyword = StyleKeyword::Auto;
        return l;
    }
    static constexpr Length None()
    {
        Length l;
        l.keyword = StyleKeyword::None;
        return l;
    }
    constexpr bool IsAuto() const { return keyword == StyleKeyword::Auto; }
    constexpr bool IsNone() const { return keyword == StyleKeyword::None; }
    constexpr bool IsValue() const { return keyword == StyleKeyword::Undefined; }
    friend constexpr bool operator==(const Length&, const Length&) = default;
};

enum class DisplayStyle : uint8_t { Flex, None };
enum class Visibility : uint8_t { Visible, Hidden };
enum class Overflow : uint8_t { Visible, Hidden };
enum class Position : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Column, ColumnReverse, Row, RowReverse };
enum class Wrap : uint8_t { NoWrap, Wrap, WrapReverse };
enum class Justify : uint8_t { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Align : uint8_t { Auto, FlexStart, Center, FlexEnd, Stretch };
enum class WhiteSpace : uint8_t { Normal, NoWrap };
enum class TextOverflow : uint8_t { Clip, Ellipsis };
enum class ScaleMode : uint8_t { StretchToFill, ScaleAndCrop, ScaleToFit, NineSlice };
enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

// Where text sits inside its box: vertical part (upper, middle, lower) and horizontal
// part (left, center, right).
enum class TextAnchor : uint8_t
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

constexpr float Undefined = std::numeric_limits<float>::quiet_NaN();
inline bool IsUndefined(float v) { return std::isnan(v); }

} // namespace Zenvar::UIElements
