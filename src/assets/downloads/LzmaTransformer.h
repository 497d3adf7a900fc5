#pragma once

#include "platform/tasks/Task.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zenvar::Downloads
{

// Turns a downloaded file into the final one.
using DownloadTransformDelegate = std::function<Task<>(std::string sourcePath, std::string targetPath)>;

// Decodes the ".xz" files of the content network: LZMA "alone" streams (five
// property bytes, an eight-byte size that is not read, data ending with the
// end-of-stream marker), not the XZ container.
class LzmaTransformer
{
public:
    static constexpr size_t HeaderSize = 13;
    // The largest decoder memory a downloaded stream may ask for (its dictionary).
    static constexpr uint64_t MaxDecoderMemory = 256ull * 1024 * 1024;
    // The largest file a download may decode to.
    static constexpr uint64_t MaxOutput = 4ull * 1024 * 1024 * 1024;

    // Reads `sourcePath` and writes `targetPath` through the file manager, on the
    // calling thread; a stream that does not decode is an invalid-data error.
    static Task<> TransformAsync(std::string sourcePath, std::string targetPath);
};

} // namespace Zenvar::Downloads
