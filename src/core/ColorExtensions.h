#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Color32.h"

#include <cstdint>
#include <string>

namespace Zenvar
{

// Packed colours (0xAARRGGBB) and the choice of a readable text colour for a background.
struct ColorExtensions
{
    static Engine::Color Alpha(const Engine::Color& color, float a) { return {color.r, color.g, color.b, a}; }
    static Engine::Color32 Alpha(const Engine::Color32& color, uint8_t alpha)
    {
        return {color.r, color.g, color.b, alpha};
    }
    static Engine::Color MultiplyAlpha(const Engine::Color& color, float a)
    {
        return {color.r, color.g, color.b, color.a * a};
    }

    static Engine::Color ToColor(int32_t argb);
    // Each channel x 255 truncated toward zero, packed as 0xAARRGGBB (wrapping).
    static int32_t ToInt(const Engine::Color& color) { return static_cast<int32_t>(ToUInt(color)); }
    static uint32_t ToUInt(const Engine::Color& color);

    static float ToLuma(const Engine::Color& color)
    {
        return 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
    }
    // Light text on dark or mostly transparent backgrounds.
    static bool IsTextLight(const Engine::Color& background)
    {
        return ToLuma(background) < 0.6f || background.a < 0.5f;
    }
    static Engine::Color ToTextColor(const Engine::Color& background)
    {
        return IsTextLight(background) ? Engine::Color::White() : Engine::Color::Black();
    }
    static Engine::Color ToTextColor(const Engine::Color& background, const Engine::Color& light,
                                     const Engine::Color& dark)
    {
        return IsTextLight(background) ? light : dark;
    }
    // The style class "text-light" or "text-dark".
    static std::string ToTextState(const Engine::Color& background)
    {
        return IsTextLight(background) ? "text-light" : "text-dark";
    }
};

} // namespace Zenvar
