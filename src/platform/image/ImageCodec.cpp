/*
 * Routes encoded data to the decoder that matches its signature, and holds the size check that
 * bounds memory use by dimensions, frame count and total RGBA bytes.
 */
#include "platform/image/ImageCodec.h"

#include "platform/image/ImageException.h"

#include <string>

namespace Zenvar::Imaging
{

// Returns quietly when the size is allowed. The sides are checked before the product is formed,
// and a frame count of 0 is charged as one frame.
void ImageCodec::CheckLimits(uint64_t width, uint64_t height, uint64_t frames, const ImageLimits& limits)
{
    if (width == 0 || height == 0)
        throw ImageException("Image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) +
                             ")");
    if (width > static_cast<uint64_t>(limits.MaxWidth) || height > static_cast<uint64_t>(limits.MaxHeight))
        throw ImageException("Image size " + std::to_string(width) + "x" + std::to_string(height) +
                             " exceeds the limit of " + std::to_string(limits.MaxWidth) + "x" +
                             std::to_string(limits.MaxHeight));
    if (frames > static_cast<uint64_t>(limits.MaxFrames))
        throw ImageException("Animation has more than " + std::to_string(limits.MaxFrames) + " frames");
    // width and height are capped to 31 bits above, so this cannot wrap for any sane frame count.
    uint64_t bytes = width * height * 4 * (frames == 0 ? 1 : frames);
    // An exact fit passes: by default one 8192x8192 frame needs 268,435,456 bytes and is accepted,
    // while 16384x16384 is refused here although each side is within its cap.
    if (bytes > limits.MaxBytes)
        throw ImageException("Image of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                             std::to_string(bytes) + " bytes, more than the limit of " +
                             std::to_string(limits.MaxBytes));
}

// Empty or unrecognised data ends in the exception at the bottom.
Image ImageCodec::Decode(std::span<const uint8_t> data, const ImageLimits& limits)
{
    switch (DetectImageFormat(data))
    {
    case ImageFormat::Png:
        return DecodePng(data, limits);
    case ImageFormat::Jpeg:
        return DecodeJpeg(data, limits);
    case ImageFormat::WebP:
        return DecodeWebP(data, limits);
    case ImageFormat::Gif:
        return DecodeGif(data, limits);
    case ImageFormat::Unknown:
        break;
    }
    throw ImageException("Unrecognised image format");
}

} // namespace Zenvar::Imaging
