#pragma once

#include <cstddef>
#include <cstdint>

namespace Zenvar::Imaging
{

// Caps checked against a file's declared size before any pixel memory is allocated,
// so that a hostile header cannot exhaust memory.
struct ImageLimits
{
    int MaxWidth = 16384;
    int MaxHeight = 16384;
    // Bytes of decoded RGBA (all frames together for animations).
    uint64_t MaxBytes = 256ull * 1024 * 1024;
    // Frames of an animated picture.
    int MaxFrames = 1024;

    static ImageLimits Default() { return {}; }
};

} // namespace Zenvar::Imaging
