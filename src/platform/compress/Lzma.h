#pragma once

#include "platform/compress/ByteSource.h"
#include "platform/compress/DecodeLimits.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Compress
{

// LZMA1 in its two framings: the "alone" file (5 property bytes, an 8-byte size,
// data ending with the end marker) and raw data whose properties and size the
// container keeps. Every decoder fails with a CompressionException.
struct Lzma
{
    static constexpr size_t PropertiesSize = 5;
    static constexpr size_t AloneHeaderSize = 13;

    struct EncodeOptions
    {
        // 0: the preset's own dictionary.
        uint32_t DictionarySize = 0;
        // 0: the preset's own.
        uint32_t NiceLength = 0;
        // Write the end marker (a reader without the size needs it).
        bool EndMarker = true;
    };

    // An "alone" stream: the size field is not read, the data runs to its end marker.
    static void DecodeAlone(const ByteSource& input, const ByteSink& output, const DecodeLimits& limits);
    static std::vector<uint8_t> DecodeAlone(std::span<const uint8_t> input, const DecodeLimits& limits);

    // Raw data of the given properties that decodes to exactly `size` bytes; an end
    // marker right after them is accepted. The dictionary is kept to the output's
    // size: a larger one is never needed.
    static std::vector<uint8_t> DecodeRaw(std::span<const uint8_t, PropertiesSize> properties, uint64_t size,
                                          const ByteSource& input, const DecodeLimits& limits);

    // Raw data at the default preset (lc 3, lp 0, pb 2), without properties or size.
    static std::vector<uint8_t> EncodeRaw(std::span<const uint8_t> data, const EncodeOptions& options);
    // The 5 property bytes that `EncodeRaw` with these options writes data for.
    static std::array<uint8_t, PropertiesSize> EncodeProperties(const EncodeOptions& options);
};

} // namespace Zenvar::Compress
