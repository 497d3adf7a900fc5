#pragma once

// Arbitrary bytes through one picture decoder, with small caps so that large declared
// sizes are refused instead of allocated.

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Fuzz
{

inline volatile size_t g_pictureSink;

template <class Picture>
int DecodeWithSmallCaps(Picture (*decode)(std::span<const uint8_t>, const Zenvar::Imaging::ImageLimits&),
                        const uint8_t* data, size_t size)
{
    using namespace Zenvar::Imaging;
    ImageLimits limits;
    limits.MaxWidth = 2048;
    limits.MaxHeight = 2048;
    limits.MaxBytes = 16u * 1024 * 1024;
    limits.MaxFrames = 64;
    try
    {
        auto decoded = decode(std::span<const uint8_t>(data, size), limits);
        g_pictureSink = g_pictureSink + static_cast<size_t>(decoded.Width) * decoded.Height;
    }
    catch (const ImageException&)
    {
    }
    return 0;
}

} // namespace Fuzz
