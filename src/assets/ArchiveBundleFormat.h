#pragma once

#include "assets/AssetType.h"

#include <array>
#include <bit>
#include <cstdint>

namespace Zenvar::Assets
{

static_assert(std::endian::native == std::endian::little,
              "the packed records are read as little-endian images");

// The layout of archive bundle files (".zvassets"): an ArchiveHeader, then chunks;
// the last chunk is an End chunk. All numbers little-endian, records packed.
struct ArchiveBundleFormat
{
    static constexpr std::array<uint8_t, 4> MagicNumber{'Z', 'V', 'A', 'B'};
    static constexpr uint32_t Version = 1;
    static constexpr uint32_t MinVersion = 1;
};

enum class ChunkType : uint8_t
{
    Unknown = 0,
    File = 1,
    Bundle = 2,
    End = 255,
};

#pragma pack(push, 1)
struct ArchiveHeader
{
    uint8_t magicNumber[4];
    uint32_t version;
    AssetType assetType;
    uint32_t assetVersion;
};

struct ChunkHeader
{
    ChunkType chunkType;
    uint32_t uncompressedSize;
    // 0 when the data is stored plain.
    uint32_t compressedSize;
    // Written as zeros, ignored when read.
    uint8_t md5[16];
};

struct AssetHeader
{
    // The ObjectId's 12-byte form: three 32-bit parts, each big-endian.
    uint8_t id[12];
    AssetType assetType;
    uint32_t assetVersion;
};
#pragma pack(pop)

static_assert(sizeof(ArchiveHeader) == 13);
static_assert(sizeof(ChunkHeader) == 25);
static_assert(sizeof(AssetHeader) == 17);

} // namespace Zenvar::Assets
