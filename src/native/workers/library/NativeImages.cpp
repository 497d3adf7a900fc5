/*
 * Turns encoded image bytes into picture records, and re-encodes images as WebP at a limited size.
 * AllocateImage builds the record that ImageLoad fills, while EncodeImage decodes, shrinks and
 * packs its output into a block of its own. Each result is one heap block with pointers into
 * itself, so a single free releases it: ImageFree for pictures, EncodeFree for encoded data. The
 * two decoding exports catch every exception and return null, so none crosses the C interface.
 */
#include "native/workers/library/Internal.h"

#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Zenvar::Native
{

// The block holds the record, then the durations, then the pixels. With frames = 0 there is still
// room for one frame of pixels, but FrameCount stays 0 and FrameDurations is null, which marks a
// still picture.
NativeImageData* AllocateImage(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t frames)
{
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide || frames < 0 || frames > 4096 ||
        (bytesPerPixel != 3 && bytesPerPixel != 4))
        return nullptr;
    const size_t frameCount = static_cast<size_t>(std::max(frames, 1));
    const size_t pixelBytes = static_cast<size_t>(width) * height * bytesPerPixel * frameCount;
    // The side limit alone does not bound an animation. At 8192 x 8192 with 4 bytes per pixel a
    // frame takes 2^28 bytes, so 8 frames just pass and 9 are refused.
    if (pixelBytes > (size_t{1} << 31))
        return nullptr;
    const size_t durationBytes = frames > 0 ? sizeof(int32_t) * frames : 0;
    // Zeroed memory, so pixels and durations that are not written read as 0.
    auto* block = static_cast<uint8_t*>(std::calloc(1, sizeof(NativeImageData) + durationBytes + pixelBytes));
    if (block == nullptr)
        return nullptr;
    auto* data = reinterpret_cast<NativeImageData*>(block);
    data->Width = width;
    data->Height = height;
    data->BytesPerPixel = bytesPerPixel;
    data->FrameCount = frames;
    // Durations sit directly behind the record, where they stay aligned for int32_t; the byte
    // pixels after them can start anywhere.
    data->FrameDurations = frames > 0 ? reinterpret_cast<int32_t*>(block + sizeof(NativeImageData)) : nullptr;
    data->Rgba = block + sizeof(NativeImageData) + durationBytes;
    return data;
}

namespace
{

Imaging::ImageLimits Limits()
{
    Imaging::ImageLimits limits;
    limits.MaxWidth = MaxImageSide;
    limits.MaxHeight = MaxImageSide;
    return limits;
}

bool IsGif(std::span<const uint8_t> bytes)
{
    // The length is tested first so the comparison cannot read past a short input. The four bytes
    // compared are shared by GIF87a and GIF89a.
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0;
}

// Box-filtered reduction so that neither side exceeds `maxSide`.
Imaging::Image Shrink(const Imaging::Image& image, int maxSide)
{
    // A maxSide of 0 or less means no limit. 1000 x 500 with maxSide 200 becomes 200 x 100, each
    // output pixel averaging a 5 x 5 block; a very thin side is held at 1 pixel instead of
    // rounding to 0.
    const int longest = std::max(image.Width, image.Height);
    if (maxSide <= 0 || longest <= maxSide)
        return image;
    const double factor = static_cast<double>(maxSide) / longest;
    Imaging::Image out;
    out.Width = std::max(1, static_cast<int>(std::lround(image.Width * factor)));
    out.Height = std::max(1, static_cast<int>(std::lround(image.Height * factor)));
    out.Rgba.resize(static_cast<size_t>(out.Width) * out.Height * 4);
    for (int y = 0; y < out.Height; ++y)
    {
        const int y0 = y * image.Height / out.Height;
        // At least one source row is taken, so the divisor n cannot be 0.
        const int y1 = std::max(y0 + 1, (y + 1) * image.Height / out.Height);
        for (int x = 0; x < out.Width; ++x)
        {
            const int x0 = x * image.Width / out.Width;
            const int x1 = std::max(x0 + 1, (x + 1) * image.Width / out.Width);
            uint32_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                {
                    const uint8_t* p = image.Pixel(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* o = out.Rgba.data() + (static_cast<size_t>(y) * out.Width + x) * 4;
            // Adding half the divisor rounds to nearest: a sum of 10 over 4 samples gives 12 / 4 =
            // 3.
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

} // namespace

} // namespace Zenvar::Native

using namespace Zenvar::Native;

ZENVAR_WORKERS_EXPORT NativeImageData* ImageLoad(const uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr || size <= 0)
        return nullptr;
    try
    {
        std::span<const uint8_t> input(bytes, static_cast<size_t>(size));
        if (IsGif(input))
        {
            auto animated = Zenvar::Imaging::ImageCodec::DecodeGifFrames(input, Limits());
            const int frames = static_cast<int>(animated.Frames.size());
            if (frames == 0)
                return nullptr;
            // A GIF with a single frame is returned as a still picture, without durations.
            NativeImageData* data = AllocateImage(animated.Width, animated.Height, 4, frames > 1 ? frames : 0);
            if (data == nullptr)
                return nullptr;
            const size_t frameBytes = static_cast<size_t>(animated.Width) * animated.Height * 4;
            for (int i = 0; i < frames; ++i)
            {
                // Relies on each decoded frame covering the full canvas, not just the part that
                // changed.
                std::memcpy(data->Rgba + frameBytes * i, animated.Frames[i].Rgba.data(), frameBytes);
                // Frames without a matching delay get 0.
                if (frames > 1)
                    data->FrameDurations[i] = i < static_cast<int>(animated.DelaysMs.size()) ? animated.DelaysMs[i] : 0;
            }
            return data;
        }
        auto image = Zenvar::Imaging::ImageCodec::Decode(input, Limits());
        NativeImageData* data = AllocateImage(image.Width, image.Height, 4, 0);
        if (data != nullptr)
            std::memcpy(data->Rgba, image.Rgba.data(), image.Rgba.size());
        return data;
    }
    catch (...)
    {
        // Not a picture we can read: no record, the caller reports it.
        return nullptr;
    }
}

ZENVAR_WORKERS_EXPORT void ImageFree(NativeImageData* data)
{
    std::free(data);
}

// WebP is the one encoding accepted; other values give null before any decoding.
ZENVAR_WORKERS_EXPORT EncodedImage* EncodeImage(const uint8_t* bytes, uint32_t size, uint32_t maxSize,
                                                uint32_t encoding)
{
    if (bytes == nullptr || size == 0 || size > (1u << 30) || encoding != static_cast<uint32_t>(Encoding::WebP))
        return nullptr;
    try
    {
        auto image = Zenvar::Imaging::ImageCodec::Decode(std::span<const uint8_t>(bytes, size), Limits());
        // Limited while still unsigned, so a huge maxSize cannot turn negative in the cast. 0
        // passes through and leaves the size unchanged.
        image = Shrink(image, static_cast<int>(std::min<uint32_t>(maxSize, MaxImageSide)));
        auto webp = Zenvar::Imaging::ImageCodec::EncodeWebP(image, 80);
        auto* block = static_cast<uint8_t*>(std::malloc(sizeof(EncodedImage) + webp.size()));
        if (block == nullptr)
            return nullptr;
        auto* result = reinterpret_cast<EncodedImage*>(block);
        result->Size = static_cast<uint32_t>(webp.size());
        // Data points into the same block, right behind the record, and is valid until EncodeFree.
        result->Data = block + sizeof(EncodedImage);
        result->Encoding = encoding;
        std::memcpy(result->Data, webp.data(), webp.size());
        return result;
    }
    catch (...)
    {
        return nullptr;
    }
}

ZENVAR_WORKERS_EXPORT void EncodeFree(EncodedImage* image)
{
    std::free(image);
}
