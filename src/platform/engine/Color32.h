#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"

#include <cstdint>

namespace Zenvar::Engine
{

// A colour of four bytes, red first.
struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Each channel clamped to 0..1, scaled by 255 and rounded half to even; NaN gives 0.
    static Color32 FromColor(const Color& c)
    {
        return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    }
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    friend constexpr bool operator==(const Color32& x, const Color32& y) = default;

private:
    static uint8_t Channel(float v)
    {
        if (!(v == v))
            return 0;
        return static_cast<uint8_t>(Mathf::RoundHalfEven(Mathf::Clamp01(v) * 255.0f));
    }
};

} // namespace Zenvar::Engine
