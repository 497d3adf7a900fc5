#pragma once

namespace Zenvar::Skeletal
{

// Colour with float channels in 0..1, multiplied into what a slot draws.
struct Color
{
    float R = 1;
    float G = 1;
    float B = 1;
    float A = 1;

    bool operator==(const Color&) const = default;
};

} // namespace Zenvar::Skeletal
