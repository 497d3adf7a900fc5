/*
 * Reads and writes PNG through libpng's simplified API, with RGBA memory on both sides. A
 * png_image inside a guard carries the state from one libpng call to the next, including the error
 * text. Decoding parses the header, checks the limits and only then allocates and reads pixels;
 * encoding measures the output first and then writes it.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <png.h>

#include <cstring>

namespace Zenvar::Imaging
{

namespace
{

// Frees the simplified reader's state on every path, including exceptions.
struct PngImageGuard
{
    png_image image;
    PngImageGuard()
    {
        // Zeroing leaves the internal pointer null, so the destructor has nothing to free if no
        // read was started.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

// libpng's memory reader names running out of input this way.
[[noreturn]] void ThrowPng(const char* message)
{
    if (std::strcmp(message, "read beyond end of data") == 0)
        throw ImageException("Truncated PNG data");
    throw ImageException(std::string("Invalid PNG data: ") + message);
}

// The encoder is given only a pointer and the two sides, so a short buffer would be read past its
// end. A 2x3 image must hold exactly 24 bytes.
void CheckImage(const Image& image)
{
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        throw ImageException("Image pixels do not match its size");
}

} // namespace

Image ImageCodec::DecodePng(std::span<const uint8_t> data, const ImageLimits& limits)
{
    PngImageGuard guard;
    if (!png_image_begin_read_from_memory(&guard.image, data.data(), data.size()))
        ThrowPng(guard.image.message);
    CheckLimits(guard.image.width, guard.image.height, 1, limits);

    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it, and before the
    // read, which converts the pixels to it.
    guard.image.format = PNG_FORMAT_RGBA;
    Image result;
    result.Width = static_cast<int>(guard.image.width);
    result.Height = static_cast<int>(guard.image.height);
    result.Rgba.resize(PNG_IMAGE_SIZE(guard.image));
    if (!png_image_finish_read(&guard.image, nullptr, result.Rgba.data(), 0, nullptr))
        ThrowPng(guard.image.message);
    return result;
}

std::vector<uint8_t> ImageCodec::EncodePng(const Image& image)
{
    CheckImage(image);
    PngImageGuard guard;
    guard.image.width = static_cast<png_uint_32>(image.Width);
    guard.image.height = static_cast<png_uint_32>(image.Height);
    guard.image.format = PNG_FORMAT_RGBA;

    png_alloc_size_t size = 0;
    // With no output buffer this call only stores the needed byte count in size.
    if (!png_image_write_to_memory(&guard.image, nullptr, &size, 0, image.Rgba.data(), 0, nullptr))
        throw ImageException(std::string("PNG encode failed: ") + guard.image.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&guard.image, out.data(), &size, 0, image.Rgba.data(), 0, nullptr))
        throw ImageException(std::string("PNG encode failed: ") + guard.image.message);
    // size now holds the bytes actually written, so the buffer is cut to match.
    out.resize(size);
    return out;
}

} // namespace Zenvar::Imaging
