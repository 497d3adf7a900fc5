#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zenvar::Imaging
{

// Decoded pixels: 8-bit RGBA, rows from the top of the picture, no padding.
struct Image
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;

    const uint8_t* Pixel(int x, int y) const
    {
        return Rgba.data() + (static_cast<size_t>(y) * Width + x) * 4;
    }
};

// The frames of an animated picture, each the full canvas after composition.
struct AnimatedImage
{
    int Width = 0;
    int Height = 0;
    std::vector<Image> Frames;
    // Display time of each frame in milliseconds.
    std::vector<int> DelaysMs;
};

} // namespace Zenvar::Imaging
