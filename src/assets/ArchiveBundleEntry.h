#pragma once

#include "assets/ArchiveBundleFormat.h"
#include "assets/IBundleEntry.h"

#include <memory>
#include <string>

namespace Zenvar::Assets
{

class ArchiveBundle;

// One entry of an archive bundle: a file stored plain or LZMA-compressed, or a
// nested archive. Every OpenRead opens the file anew, so entries of one archive
// can be read from several threads at once.
class ArchiveBundleEntry final : public IBundleEntry
{
public:
    ArchiveBundleEntry(std::weak_ptr<ArchiveBundle> bundle, std::shared_ptr<const std::string> path,
                       uint64_t assetOffset, const Assets::ChunkHeader& chunkHeader, ObjectId id,
                       std::string name, Assets::AssetType assetType, uint32_t assetVersion);

    // The archive holding the entry.
    std::shared_ptr<Assets::Bundle> Bundle() const override;
    std::string Name() const override { return _name; }
    const std::string& Path() const { return _name; }
    ObjectId Id() const override { return _id; }
    Assets::AssetType AssetType() const override { return _assetType; }
    uint32_t AssetVersion() const override { return _assetVersion; }
    uint32_t Size() const override { return _chunkHeader.uncompressedSize; }
    const Assets::ChunkHeader& ChunkHeader() const { return _chunkHeader; }
    // File offset of the entry's first data byte.
    uint64_t AssetOffset() const { return _assetOffset; }

    // Plain: a window of exactly Size bytes of the file. Compressed: the decoded
    // bytes in memory, positioned at 0; data that does not decode is an invalid-data error.
    std::unique_ptr<Stream> OpenRead() const override;
    // Completed at once with the archive that holds the entry.
    Task<std::shared_ptr<Assets::Bundle>> LoadBundleAsync(AsyncContext ctx) override;

private:
    std::weak_ptr<ArchiveBundle> _bundle;
    std::shared_ptr<const std::string> _path;
    uint64_t _assetOffset;
    Assets::ChunkHeader _chunkHeader;
    ObjectId _id;
    std::string _name;
    Assets::AssetType _assetType;
    uint32_t _assetVersion;
};

} // namespace Zenvar::Assets
