#pragma once

#include "platform/engine/Color.h"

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

    // Six / eight uppercase hexadecimal digits of the colour's bytes (each channel
    // clamped to 0..1 and rounded half to even), without "#".
    static std::string ToHtmlStringRGB(const Color& color);
    static std::string ToHtmlStringRGBA(const Color& color);
};

} // namespace Zenvar::Engine
