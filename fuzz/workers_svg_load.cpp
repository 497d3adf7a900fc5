// SVG text handed to the native picture library's parser, then rasterised.
#include "native/interop/WorkersLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar::Native;
    // Inputs above 1,048,576 bytes are skipped.
    if (size > (1u << 20))
        return 0;
    // The fuzzer's buffer has no terminating zero, so the text is copied into a string whose c_str
    // supplies one.
    const std::string text(reinterpret_cast<const char*>(data), size);
    SvgRect rect{};
    int32_t estimate = 0;
    void* svg = WorkersLibrary::SvgLoad(text.c_str(), &rect, &estimate);
    if (svg == nullptr)
        return 0;
    ColorSwap swap{{0, 0, 0, 255}, {255, 255, 255, 255}};
    RasterizeLayer layer{0.5f, 0.5f, svg, 1, &swap};
    NativeImageHandle image(WorkersLibrary::RasterizeSVG(&layer, 1, 32, 32, 1, 1));
    // The layer holds the raw pointer, so the document can be released only after rasterising has
    // finished.
    WorkersLibrary::SvgFree(svg);
    return 0;
}
