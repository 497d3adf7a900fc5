/*
 * Turns style tokens back into style-sheet text: each token is written by its type, and a list is
 * joined with spaces. The two ToString functions call each other, because a variable's fallback is
 * itself a token list.
 */
#include "platform/uielements/StyleToken.h"

#include <cmath>
#include <cstdio>

namespace Zenvar::UIElements
{

namespace
{
std::string FormatNumber(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}
// Clamps to 0..1 before scaling, so the result always fits two hex digits: 0.5 gives 127.5,
// rounded to 128, written 80.
int Byte(float v) { return static_cast<int>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * 255)); }
} // namespace

std::string StyleToken::ToString() const
{
    switch (type)
    {
    case StyleTokenType::Keyword:
        return text;
    case StyleTokenType::Number:
        return FormatNumber(number);
    case StyleTokenType::Dimension:
    {
        // Indexed by the enum's value, so the order must follow DimensionUnit.
        static const char* units[] = {"", "px", "%", "deg", "rad", "turn", "s", "ms"};
        return FormatNumber(number) + units[static_cast<int>(unit)];
    }
    case StyleTokenType::Color:
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", Byte(color.r), Byte(color.g), Byte(color.b),
                      Byte(color.a));
        return buffer;
    }
    case StyleTokenType::String:
        return "\"" + text + "\"";
    case StyleTokenType::Url:
        return std::string(isResource ? "resource" : "url") + "(\"" + text + "\")";
    case StyleTokenType::Variable:
        return fallback.empty() ? "var(" + text + ")" : "var(" + text + ", " + UIElements::ToString(fallback) + ")";
    case StyleTokenType::Comma:
        return ",";
    }
    return {};
}

std::string ToString(const StyleValues& values)
{
    std::string out;
    for (auto& v : values)
    {
        // No space goes before a comma: a , b comes out as "a, b".
        if (!out.empty() && v.type != StyleTokenType::Comma)
            out += ' ';
        out += v.ToString();
    }
    return out;
}

} // namespace Zenvar::UIElements
