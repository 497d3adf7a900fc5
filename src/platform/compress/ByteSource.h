#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace Zenvar::Compress
{

// Fills the buffer with up to its size in bytes and returns how many; 0 only at the end.
using ByteSource = std::function<size_t(std::span<uint8_t>)>;
// Takes the next block of output.
using ByteSink = std::function<void(std::span<const uint8_t>)>;

} // namespace Zenvar::Compress
