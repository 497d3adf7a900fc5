#pragma once

#include "platform/image/Image.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageLimits.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Imaging
{

// Decoders and encoders of the picture formats the system reads and writes. Every
// decoder checks the declared width, height and byte size against `limits` before it
// allocates pixel memory and fails with `ImageException`; pure functions, any thread.
class ImageCodec
{
public:
    // Detects the format from the signature and decodes the first frame.
    static Image Decode(std::span<const uint8_t> data, const ImageLimits& limits = {});

    static Image DecodePng(std::span<const uint8_t> data, const ImageLimits& limits = {});
    static Image DecodeJpeg(std::span<const uint8_t> data, const ImageLimits& limits = {});
    // The first frame of an animated WebP.
    static Image DecodeWebP(std::span<const uint8_t> data, const ImageLimits& limits = {});
    // Every frame of a WebP (one for a still picture), each composed on the canvas.
    static AnimatedImage DecodeWebPFrames(std::span<const uint8_t> data, const ImageLimits& limits = {});
    // The first frame of a GIF, composed on its canvas.
    static Image DecodeGif(std::span<const uint8_t> data, const ImageLimits& limits = {});
    // Every frame of a GIF, each composed as it would be shown.
    static AnimatedImage DecodeGifFrames(std::span<const uint8_t> data, const ImageLimits& limits = {});

    static std::vector<uint8_t> EncodePng(const Image& image);
    // quality 1..100; alpha is dropped (JPEG has none).
    static std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 90);
    // quality 0..100 for lossy; `lossless` keeps every pixel exactly.
    static std::vector<uint8_t> EncodeWebP(const Image& image, float quality = 90, bool lossless = false);

    // Throws the cap error when a picture of this size may not be decoded.
    static void CheckLimits(uint64_t width, uint64_t height, uint64_t frames, const ImageLimits& limits);
};

} // namespace Zenvar::Imaging
