#pragma once

#include "assets/AssetType.h"

#include <array>
#include <bit>
#include <cstdint>

namespace Zenvar::Assets
{

static_assert(std::endian::native == std::endian::little,
              "the packed records are read as little-endian images");

// The binary asset container ("ZVBA"): a header, then chunks up to the end of the
// stream, each a size and an id followed by its data. No end marker, no count.
struct BinaryAssetFormat
{
    static constexpr std::array<uint8_t, 4> MagicNumber{'Z', 'V', 'B', 'A'};
    static constexpr uint32_t Version = 1;
    static constexpr uint32_t MinVersion = 1;

#pragma pack(push, 1)
    struct Header
    {
        uint8_t magicNumber[4];
        uint32_t version;
        AssetType assetType;
        uint32_t assetVersion;
    };

    struct ChunkHeader
    {
        uint32_t size;
        uint32_t id;
    };
#pragma pack(pop)
};

static_assert(sizeof(BinaryAssetFormat::Header) == 13);
static_assert(sizeof(BinaryAssetFormat::ChunkHeader) == 8);

} // namespace Zenvar::Assets
