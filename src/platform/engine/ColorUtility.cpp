#include "platform/engine/ColorUtility.h"

#include "platform/engine/Color32.h"

namespace Zenvar::Engine
{

namespace
{

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back(digits[value >> 4]);
    out.push_back(digits[value & 0xF]);
}

} // namespace

std::optional<Color> ColorUtility::TryParseHtmlString(std::string_view text)
{
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    std::string_view hex = text.substr(1);
    int nibbles[8];
    for (size_t i = 0; i < hex.size() && i < 8; ++i)
    {
        nibbles[i] = HexValue(hex[i]);
        if (nibbles[i] < 0)
            return std::nullopt;
    }
    uint8_t channels[4] = {0, 0, 0, 255};
    switch (hex.size())
    {
    case 3:
    case 4:
        // Short forms repeat each digit: #F80 is #FF8800.
        for (size_t i = 0; i < hex.size(); ++i)
            channels[i] = static_cast<uint8_t>(nibbles[i] * 17);
        break;
    case 6:
    case 8:
        for (size_t i = 0; i < hex.size() / 2; ++i)
            channels[i] = static_cast<uint8_t>(nibbles[2 * i] * 16 + nibbles[2 * i + 1]);
        break;
    default:
        return std::nullopt;
    }
    return Color32(channels[0], channels[1], channels[2], channels[3]).ToColor();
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
