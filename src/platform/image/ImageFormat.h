#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Zenvar::Imaging
{

enum class ImageFormat
{
    Unknown,
    Png,
    Jpeg,
    WebP,
    Gif,
};

// The format named by the data's signature (never by a file name).
ImageFormat DetectImageFormat(std::span<const uint8_t> data);

std::string ToString(ImageFormat format);

} // namespace Zenvar::Imaging
