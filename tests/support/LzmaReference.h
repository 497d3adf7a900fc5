#pragma once

#include <cstdint>
#include <vector>

namespace Zenvar::Testing
{

// liblzma itself, called directly, so that tests check our compress layer and the
// formats built on it against the reference coder rather than against themselves.
struct LzmaReference
{
    // An "alone" file of the default preset: properties, the size, data, end marker.
    static std::vector<uint8_t> EncodeAlone(const std::vector<uint8_t>& data);
    // The 5 property bytes and raw data of the default preset with the given
    // dictionary, ending with an end marker.
    static std::vector<uint8_t> EncodeStoredWithEndMarker(const std::vector<uint8_t>& data, uint32_t dictionarySize);
    // Decodes property bytes and raw data told the size, through the "alone" decoder.
    static std::vector<uint8_t> DecodeStored(const std::vector<uint8_t>& stored, uint64_t size);
};

} // namespace Zenvar::Testing
