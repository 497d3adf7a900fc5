#pragma once

#include "assets/AssetType.h"
#include "core/BinaryReader.h"
#include "core/Stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace Zenvar::Assets
{

// Reads a binary asset from a readable, seekable stream, which it owns. The header
// and the index of all chunks are read at once; a chunk that runs past the end of
// the stream fails the reader rather than being read beyond it.
class BinaryAssetReader
{
public:
    // Wrong magic: invalid-data error "File is not a Binary asset"; another version:
    // "Unsupported Binary asset version {0}"; a chunk id twice: an argument error.
    explicit BinaryAssetReader(std::unique_ptr<Stream> stream);
    ~BinaryAssetReader();
    BinaryAssetReader(const BinaryAssetReader&) = delete;
    BinaryAssetReader& operator=(const BinaryAssetReader&) = delete;

    Assets::AssetType AssetType() const { return _assetType; }
    uint32_t AssetVersion() const { return _assetVersion; }

    // A missing chunk is a key-not-found error "ChunkId '{0}' not found".
    std::vector<uint8_t> ReadBytes(uint32_t chunkId);
    // The chunk's UTF-8 text parsed as a JSON object.
    nlohmann::json ReadJson(uint32_t chunkId);
    // The reader positioned at the chunk's first data byte, or none for a missing
    // chunk. The caller reads at most the chunk's size.
    BinaryReader* TryRead(uint32_t chunkId);

    // Closes the stream.
    void Dispose();

private:
    struct Chunk
    {
        int64_t Offset;
        uint32_t Size;
    };

    void InitializeChunks();
    const Chunk* Find(uint32_t chunkId) const;

    std::unique_ptr<Stream> _stream;
    std::unique_ptr<BinaryReader> _reader;
    std::map<uint32_t, Chunk> _chunks;
    Assets::AssetType _assetType = Assets::AssetType::Unknown;
    uint32_t _assetVersion = 0;
};

} // namespace Zenvar::Assets
