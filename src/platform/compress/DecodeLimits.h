#pragma once

#include <cstdint>

namespace Zenvar::Compress
{

// What a decoder of outside data may take: the memory of its state (an LZMA
// dictionary comes from the stream's own header) and the bytes it may produce.
struct DecodeLimits
{
    uint64_t MemoryLimit = 256ull * 1024 * 1024;
    uint64_t OutputCap = 1ull << 31;
};

} // namespace Zenvar::Compress
