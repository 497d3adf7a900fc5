#pragma once

#include "platform/engine/Color.h"

#include <string>
#include <vector>

namespace Zenvar::UIElements
{

enum class StyleTokenType : uint8_t
{
    Keyword,   // an identifier: auto, flex, row, bold, ...
    Number,    // a number without unit
    Dimension, // a number with px, %, deg, rad, turn, s or ms
    Color,     // #rgb, #rrggbb, #rrggbbaa, rgb(), rgba() or a colour name
    String,    // a quoted string
    Url,       // url("...") or resource("...")
    Variable,  // var(--name, fallback...)
    Comma,
};

enum class DimensionUnit : uint8_t { None, Pixel, Percent, Degree, Radian, Turn, Second, Millisecond };

// One value of a style declaration as written in a sheet or set inline.
struct StyleToken
{
    StyleTokenType type = StyleTokenType::Keyword;
    std::string text; // keyword, string, url path or variable name
    float number = 0;
    DimensionUnit unit = DimensionUnit::None;
    Engine::Color color;
    bool isResource = false;          // resource("...") rather than url("...")
    std::vector<StyleToken> fallback; // of a variable

    static StyleToken Keyword(std::string k)
    {
        StyleToken t;
        t.type = StyleTokenType::Keyword;
        t.text = std::move(k);
        return t;
    }
    static StyleToken Number(float v)
    {
        StyleToken t;
        t.type = StyleTokenType::Number;
        t.number = v;
        return t;
    }
    static StyleToken Dimension(float v, DimensionUnit u)
    {
        StyleToken t;
        t.type = StyleTokenType::Dimension;
        t.number = v;
        t.unit = u;
        return t;
    }
    static StyleToken FromColor(Engine::Color c)
    {
        StyleToken t;
        t.type = StyleTokenType::Color;
        t.color = c;
        return t;
    }
    static StyleToken String(std::string s)
    {
        StyleToken t;
        t.type = StyleTokenType::String;
        t.text = std::move(s);
        return t;
    }

    std::string ToString() const;
};

using StyleValues = std::vector<StyleToken>;

std::string ToString(const StyleValues& values);

} // namespace Zenvar::UIElements
