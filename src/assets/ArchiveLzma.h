#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Assets
{

// The compressed form of archive entries: the 5-byte LZMA properties block
// (lc/lp/pb byte, dictionary size) followed by the raw LZMA stream, which holds no
// size of its own: the archive's chunk header gives the decoded size.
struct ArchiveLzma
{
    static constexpr size_t PropertiesSize = 5;
    // The encoder's default settings: lc 3, lp 0, pb 2, a 4 MiB dictionary, no end marker.
    static constexpr uint32_t DictionarySize = 1u << 22;

    // Properties block and raw stream of the whole input.
    static std::vector<uint8_t> Encode(std::span<const uint8_t> data);

    // Reads exactly `compressedSize` bytes from `input` (properties first) and
    // decodes them to exactly `uncompressedSize` bytes; an end marker after them is
    // accepted. Data that does not decode, or decodes to fewer bytes, is an
    // invalid-data error.
    static std::vector<uint8_t> Decode(Stream& input, uint32_t compressedSize, uint32_t uncompressedSize);
};

} // namespace Zenvar::Assets
