#pragma once

#include "assets/AssetType.h"
#include "core/BinaryWriter.h"
#include "core/Stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Assets
{

// Writes an archive bundle to a writable, seekable stream: the header at once,
// entries and nested bundles as they come, the end chunk on Dispose.
class ArchiveBundleWriter
{
public:
    // Closes the stream on Dispose unless told to leave it open.
    ArchiveBundleWriter(Stream& stream, AssetType assetType, uint32_t assetVersion, bool leaveOpen = false);
    ~ArchiveBundleWriter();
    ArchiveBundleWriter(const ArchiveBundleWriter&) = delete;
    ArchiveBundleWriter& operator=(const ArchiveBundleWriter&) = delete;

    // One file entry; `id` is an ObjectId's text. With `isCompressed` the data is
    // stored LZMA-encoded. Names hold at most 65,535 bytes of UTF-8.
    void WriteFile(const std::string& id, const std::string& name, std::span<const uint8_t> data,
                   AssetType assetType, uint32_t assetVersion, bool isCompressed);
    // Opens a nested archive; entries written until the matching WriteBundleEnd belong to it.
    void WriteBundleStart(const std::string& name, AssetType assetType, uint32_t assetVersion);
    void WriteBundleEnd();
    // Closes nested archives still open, writes the outer end chunk and closes the stream.
    void Dispose();

private:
    struct Chunk
    {
        int64_t HeaderPosition;
        int64_t DataPosition;
    };

    void WriteArchiveHeader(AssetType assetType, uint32_t assetVersion);
    void WriteChunkHeader(uint8_t type, uint32_t uncompressedSize, uint32_t compressedSize);
    void WriteAssetHeader(const uint8_t (&id)[12], AssetType assetType, uint32_t assetVersion);
    void WriteName(const std::string& name);
    void ThrowIfDisposed() const;

    Stream* _stream;
    std::unique_ptr<BinaryWriter> _writer;
    std::vector<Chunk> _stack;
    bool _leaveOpen;
};

} // namespace Zenvar::Assets
