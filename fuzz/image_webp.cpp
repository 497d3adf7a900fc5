// Arbitrary bytes through the WEBP decoder, with small caps so that large declared
// sizes are refused instead of allocated.

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <cstddef>
#include <cstdint>

namespace
{
volatile size_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar::Imaging;
    ImageLimits limits;
    limits.MaxWidth = 2048;
    limits.MaxHeight = 2048;
    limits.MaxBytes = 16u * 1024 * 1024;
    limits.MaxFrames = 64;
    try
    {
        auto decoded = ImageCodec::DecodeWebPFrames(std::span<const uint8_t>(data, size), limits);
        g_sink = g_sink + static_cast<size_t>(decoded.Width) * decoded.Height;
    }
    catch (const ImageException&)
    {
    }
    return 0;
}
