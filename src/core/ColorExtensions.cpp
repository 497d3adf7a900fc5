/*
 * Converts between packed ARGB integers and float colours.
 */
#include "core/ColorExtensions.h"

#include "platform/engine/Mathf.h"

namespace Zenvar
{

Engine::Color ColorExtensions::ToColor(int32_t argb)
{
    // Unsigned, so the alpha shift brings in no sign bits: 0x80FF0000 gives red 1 and alpha
    // 128/255, about 0.5.
    auto v = static_cast<uint32_t>(argb);
    return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 24) & 0xFF) / 255.0f};
}

// Truncation loses fractions: 0.5 becomes 127.5, then 127.
uint32_t ColorExtensions::ToUInt(const Engine::Color& color)
{
    auto channel = [](float c)
    { return static_cast<uint32_t>(Engine::Mathf::TruncateToInt(static_cast<double>(c * 255.0f))); };
    // Unsigned arithmetic: channels outside 0..1 wrap instead of overflowing.
    return (channel(color.a) << 24) + (channel(color.r) << 16) + (channel(color.g) << 8) + channel(color.b);
}

} // namespace Zenvar
