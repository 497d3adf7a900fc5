/*
 * Converts colours to and from hexadecimal text by way of bytes. Parsing removes the "#" and
 * leaves digit and length checks to TryParseHexDigits. Formatting rounds through Color32, so a
 * channel of 0.5 becomes 127.5, then 128, and prints as 80.
 */
#include "platform/engine/ColorUtility.h"

#include "platform/engine/Color32.h"

namespace Zenvar::Engine
{

namespace
{

void AppendHexByte(std::string& out, uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back(digits[value >> 4]);
    out.push_back(digits[value & 0xF]);
}

} // namespace

std::optional<Color> ColorUtility::TryParseHtmlString(std::string_view text)
{
    // The empty test must come first, since text[0] is undefined on an empty view.
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    auto bytes = TryParseHexDigits(text.substr(1));
    if (!bytes)
        return std::nullopt;
    return bytes->ToColor();
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color)
{
    Color32 c = Color32::FromColor(color);
    std::string out;
    out.reserve(6);
    AppendHexByte(out, c.r);
    AppendHexByte(out, c.g);
    AppendHexByte(out, c.b);
    return out;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color)
{
    Color32 c = Color32::FromColor(color);
    std::string out = ToHtmlStringRGB(color);
    AppendHexByte(out, c.a);
    return out;
}

} // namespace Zenvar::Engine
