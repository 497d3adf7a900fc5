#pragma once

#include "assets/ArchiveBundleEntry.h"
#include "assets/Bundle.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zenvar::Assets
{

class IAssetManager;

// An archive bundle file (".zvassets") read whole into a table of entries when it
// is opened; no file stays open. Headers are checked against the file's length
// before anything is read or allocated.
class ArchiveBundle final : public Bundle, public std::enable_shared_from_this<ArchiveBundle>
{
public:
    // The URLs the archive loader answers.
    static constexpr const char* LoaderPattern = "(file:///|http://|https://).*\\.zvassets";
    // The largest decoded size of a compressed entry (it is decoded into memory).
    static constexpr uint32_t MaxCompressedEntrySize = 256u * 1024 * 1024;

    // Reads the file's table of entries; with `filenames` false the names are
    // skipped (every entry's name is empty). Not an archive: invalid-data error
    // "File is not a zenvar archive bundle"; a damaged table: invalid-data error.
    static std::shared_ptr<ArchiveBundle> Open(std::string path, bool filenames);

    std::shared_ptr<IBundleEntry> TryGetEntry(const ObjectId& id) const override;
    // In file order; an id met twice keeps its first place and its later entry.
    std::vector<std::shared_ptr<IBundleEntry>> Entries() const override;
    const std::string& Path() const { return *_path; }

    // Registers the archive loader with the running asset manager (or the given one).
    static void RegisterLoader();
    static void RegisterLoader(IAssetManager& manager);
    // The archive loader: "file:///" + path opens that path (the eight characters
    // removed); any other URL is downloaded with validation first and the cached
    // file is opened. Names are read.
    static Task<std::shared_ptr<Bundle>> LoadAsync(AsyncContext ctx, std::string url);

private:
    struct Token
    {
    };

public:
    ArchiveBundle(Token, std::string path);

private:
    void Initialize(bool filenames);

    std::shared_ptr<const std::string> _path;
    std::vector<std::shared_ptr<ArchiveBundleEntry>> _entries;
    std::unordered_map<ObjectId, size_t> _index;
};

} // namespace Zenvar::Assets
