/*
 * Decodes and encodes WebP through libwebp, giving RGBA pixels. Still pictures are decoded
 * straight into the result's own buffer, while animated ones go through DecodeAnimation, which
 * composes each frame on the canvas. Both decoding entry points first read the canvas size from an
 * extended header, if there is one, and check it against the limits before libwebp parses the
 * data. Decoding all frames uses the animation path even for a still picture.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <cstring>

namespace Zenvar::Imaging
{

namespace
{

[[noreturn]] void ThrowWebP(VP8StatusCode status)
{
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        throw ImageException("Truncated WebP data");
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        throw ImageException("Unsupported WebP feature");
    throw ImageException("Invalid WebP data");
}

// Frames are counted and the canvas checked through the demuxer before the animation
// decoder allocates its canvas.
AnimatedImage DecodeAnimation(std::span<const uint8_t> data, const ImageLimits& limits, bool firstOnly)
{
    WebPData input{data.data(), data.size()};
    WebPDemuxState state;
    WebPDemuxer* demux = WebPDemuxPartial(&input, &state);
    if (!demux)
        throw ImageException(state == WEBP_DEMUX_PARSING_HEADER ? "Truncated WebP data"
                                                                : "Invalid WebP data");
    // The values are copied out so that the demuxer can be deleted before any of the checks below
    // throws.
    const uint32_t width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    const uint32_t height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    const uint32_t frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demux);
    // The whole file must be present even when only the first frame is wanted.
    if (state != WEBP_DEMUX_DONE)
        throw ImageException("Truncated WebP data");
    // For a single frame only one canvas is charged against the limits, so a long animation can
    // still yield its first picture.
    ImageCodec::CheckLimits(width, height, firstOnly ? 1 : frames, limits);

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw ImageException("WebP decoder version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&input, &options);
    if (!decoder)
        throw ImageException("Invalid WebP data");
    // Declared right after the decoder is created, so that the exceptions thrown below also
    // release it.
    struct Guard
    {
        WebPAnimDecoder* d;
        ~Guard() { WebPAnimDecoderDelete(d); }
    } guard{decoder};

    AnimatedImage result;
    result.Width = static_cast<int>(width);
    result.Height = static_cast<int>(height);
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder))
    {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
            throw ImageException("Invalid WebP data");
        Image frame;
        frame.Width = result.Width;
        frame.Height = result.Height;
        // The decoder owns pixels and reuses that memory for the next frame, so the frame needs
        // its own copy.
        frame.Rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        result.Frames.push_back(std::move(frame));
        // Timestamps are the end times of the frames.
        result.DelaysMs.push_back(timestamp - previous);
        // End times of 100 and 250 give delays of 100 and 150 ms.
        previous = timestamp;
        if (firstOnly)
            break;
    }
    if (result.Frames.empty())
        throw ImageException("Invalid WebP data: no frames");
    return result;
}

} // namespace

AnimatedImage ImageCodec::DecodeWebPFrames(std::span<const uint8_t> data, const ImageLimits& limits)
{
    // The chunk tag follows the 12-byte RIFF header, and 30 bytes are enough to reach the last
    // byte of the canvas height at offset 29.
    if (data.size() >= 30 && std::memcmp(data.data() + 12, "VP8X", 4) == 0)
    {
        // Reads a 24-bit little-endian number. The header stores each side minus one: bytes 7F 07
        // 00 give 1919, so the width is 1920.
        auto read24 = [&](size_t at)
        {
            return static_cast<uint64_t>(data[at]) | static_cast<uint64_t>(data[at + 1]) << 8 |
                   static_cast<uint64_t>(data[at + 2]) << 16;
        };
        // Only one frame is charged here; DecodeAnimation checks again with the real frame count.
        CheckLimits(read24(24) + 1, read24(27) + 1, 1, limits);
    }
    return DecodeAnimation(data, limits, false);
}

Image ImageCodec::DecodeWebP(std::span<const uint8_t> data, const ImageLimits& limits)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw ImageException("WebP decoder version mismatch");
    // The extended header's canvas is checked first: libwebp looks past it before
    // reporting a size, and a huge canvas must be refused by the caps, not by chance.
    if (data.size() >= 30 && std::memcmp(data.data() + 12, "VP8X", 4) == 0)
    {
        auto read24 = [&](size_t at)
        {
            return static_cast<uint64_t>(data[at]) | static_cast<uint64_t>(data[at + 1]) << 8 |
                   static_cast<uint64_t>(data[at + 2]) << 16;
        };
        CheckLimits(read24(24) + 1, read24(27) + 1, 1, limits);
    }
    VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
    if (status != VP8_STATUS_OK)
        ThrowWebP(status);
    // Covers files without an extended header, whose size is first known here.
    CheckLimits(static_cast<uint64_t>(config.input.width), static_cast<uint64_t>(config.input.height), 1,
                limits);
    if (config.input.has_animation)
    {
        AnimatedImage frames = DecodeAnimation(data, limits, true);
        return std::move(frames.Frames.front());
    }

    Image result;
    result.Width = config.input.width;
    result.Height = config.input.height;
    result.Rgba.resize(static_cast<size_t>(result.Width) * result.Height * 4);
    config.output.colorspace = MODE_RGBA;
    // Makes libwebp write into result.Rgba, whose size and stride must therefore be set exactly.
    // The vector keeps ownership, so WebPFreeDecBuffer does not release the pixels.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = result.Rgba.data();
    config.output.u.RGBA.stride = result.Width * 4;
    config.output.u.RGBA.size = result.Rgba.size();
    status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        ThrowWebP(status);
    return result;
}

// Checks that the pixel buffer matches the stated size before passing libwebp a bare pointer.
// quality is used only for lossy output.
std::vector<uint8_t> ImageCodec::EncodeWebP(const Image& image, float quality, bool lossless)
{
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        throw ImageException("Image pixels do not match its size");
    if (image.Width > WEBP_MAX_DIMENSION || image.Height > WEBP_MAX_DIMENSION)
        throw ImageException("Image too large for WebP");
    uint8_t* output = nullptr;
    size_t size =
        lossless
            ? WebPEncodeLosslessRGBA(image.Rgba.data(), image.Width, image.Height, image.Width * 4, &output)
            : WebPEncodeRGBA(image.Rgba.data(), image.Width, image.Height, image.Width * 4, quality, &output);
    // libwebp signals failure with a size of 0.
    if (size == 0)
    {
        WebPFree(output);
        throw ImageException("WebP encode failed");
    }
    // The encoded bytes belong to libwebp, so they are copied into the vector and then released
    // with WebPFree.
    std::vector<uint8_t> out(output, output + size);
    WebPFree(output);
    return out;
}

} // namespace Zenvar::Imaging
