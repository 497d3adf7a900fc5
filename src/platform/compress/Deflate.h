#pragma once

#include "platform/compress/DecodeLimits.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Compress
{

// Raw deflate data (no zlib or gzip header).
struct Deflate
{
    // Inflates to exactly `size` bytes (at most the output cap): more data after
    // them, fewer bytes or corrupt data fail with a CompressionException. The
    // output grows as data really inflates, so a declared size alone claims no memory.
    static std::vector<uint8_t> InflateRaw(std::span<const uint8_t> input, uint64_t size,
                                           const DecodeLimits& limits);
    // Raw deflate data of the default level.
    static std::vector<uint8_t> DeflateRaw(std::span<const uint8_t> data);
};

} // namespace Zenvar::Compress
