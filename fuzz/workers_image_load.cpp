// Encoded pictures handed to the native picture library's decoder.
#include "native/interop/WorkersLibrary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    Zenvar::Native::NativeImageHandle image(
        Zenvar::Native::WorkersLibrary::ImageLoad(data, static_cast<int32_t>(size)));
    if (image)
    {
        // Every byte the record claims must be readable.
        const auto& d = *image.Get();
        const size_t frames = d.FrameCount > 0 ? static_cast<size_t>(d.FrameCount) : 1;
        volatile uint8_t sink = 0;
        const size_t bytes = static_cast<size_t>(d.Width) * d.Height * d.BytesPerPixel * frames;
        sink = sink + d.Rgba[bytes - 1];
        (void)sink;
    }
    return 0;
}
