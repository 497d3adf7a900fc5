#pragma once

#include "assets/AssetType.h"
#include "core/BinaryWriter.h"
#include "core/Stream.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>

namespace Zenvar::Assets
{

// Writes a binary asset to a writable, seekable stream: the header at once, then
// one chunk at a time.
class BinaryAssetWriter
{
public:
    // Closes the stream on Dispose unless told to leave it open.
    BinaryAssetWriter(Stream& stream, AssetType assetType, uint32_t assetVersion, bool leaveOpen = false);
    ~BinaryAssetWriter();
    BinaryAssetWriter(const BinaryAssetWriter&) = delete;
    BinaryAssetWriter& operator=(const BinaryAssetWriter&) = delete;

    void WriteBytes(uint32_t chunkId, std::span<const uint8_t> bytes);
    // The object's compact JSON text in UTF-8, as one chunk.
    void WriteJson(uint32_t chunkId, const nlohmann::json& json);
    // Opens a chunk and gives the writer positioned at its data; EndWrite closes it.
    BinaryWriter& BeginWrite(uint32_t chunkId);
    void EndWrite();
    void Dispose();

private:
    void WriteChunkHeader(uint32_t size, uint32_t id);
    void ThrowIfDisposed() const;

    Stream* _stream;
    std::unique_ptr<BinaryWriter> _writer;
    bool _leaveOpen;
    std::optional<uint32_t> _chunkId;
    int64_t _chunkHeaderOffset = 0;
    int64_t _chunkDataOffset = 0;
};

} // namespace Zenvar::Assets
