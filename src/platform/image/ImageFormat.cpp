/*
 * Identifies a picture format by comparing the leading bytes with known signatures, and gives each
 * format a display name.
 */
#include "platform/image/ImageFormat.h"

#include <cstring>

namespace Zenvar::Imaging
{

ImageFormat DetectImageFormat(std::span<const uint8_t> data)
{
    // The length test comes first, so short or empty data simply fails to match.
    auto startsWith = [&](const char* magic, size_t offset = 0)
    {
        size_t n = std::strlen(magic);
        return data.size() >= offset + n && std::memcmp(data.data() + offset, magic, n) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    // RIFF is a container shared with other kinds of file; bytes 4 to 7 hold a size, so the WEBP
    // tag is looked for at offset 8.
    if (startsWith("RIFF") && startsWith("WEBP", 8))
        return ImageFormat::WebP;
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return ImageFormat::Gif;
    return ImageFormat::Unknown;
}

std::string ToString(ImageFormat format)
{
    switch (format)
    {
    case ImageFormat::Png:
        return "PNG";
    case ImageFormat::Jpeg:
        return "JPEG";
    case ImageFormat::WebP:
        return "WebP";
    case ImageFormat::Gif:
        return "GIF";
    case ImageFormat::Unknown:
        break;
    }
    return "Unknown";
}

} // namespace Zenvar::Imaging
