#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Color32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::Engine
{

// The engine's HTML colour texts.
class ColorUtility
{
public:
    // Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (hexadecimal digits of either
    // case; a missing alpha is opaque). Anything else gives nothing.
    static std::optional<Color> TryParseHtmlString(std::string_view text);

    // The same digits without "#", as bytes. Header-only, so that layers that keep no
    // engine code (the native picture library) read colours the same way.
    static constexpr std::optional<Color32> TryParseHexDigits(std::string_view digits)
    {
        for (char c : digits)
            if (HexDigitValue(c) < 0)
                return std::nullopt;
        uint8_t channels[4] = {0, 0, 0, 255};
        switch (digits.size())
        {
        case 3:
        case 4:
            // Short forms repeat each digit: F80 is FF8800.
            for (size_t i = 0; i < digits.size(); ++i)
                channels[i] = static_cast<uint8_t>(HexDigitValue(digits[i]) * 17);
            break;
        case 6:
        case 8:
            for (size_t i = 0; i < digits.size() / 2; ++i)
                channels[i] = static_cast<uint8_t>(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
            break;
        default:
            return std::nullopt;
        }
        return Color32(channels[0], channels[1], channels[2], channels[3]);
    }

    // The value of one hexadecimal digit of either case; -1 for anything else.
    static constexpr int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Six / eight uppercase hexadecimal digits of the colour's bytes (each channel
    // clamped to 0..1 and rounded half to even), without "#".
    static std::string ToHtmlStringRGB(const Color& color);
    static std::string ToHtmlStringRGBA(const Color& color);
};

} // namespace Zenvar::Engine
