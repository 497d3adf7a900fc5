#pragma once

#include "assets/AssetType.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Zenvar::Tools
{

struct PackOptions
{
    // Store every entry LZMA-compressed.
    bool Compress = false;
    Assets::AssetType EntryType = Assets::AssetType::Unknown;
    uint32_t EntryVersion = 0;
    Assets::AssetType ArchiveType = Assets::AssetType::Unknown;
    uint32_t ArchiveVersion = 0;
};

// Writes every regular file under `folder` (names starting with "." left out) as
// one entry, in the order of their relative paths. An entry's name is its path
// relative to the folder with "/" separators; its id is the ObjectId of that
// path's 64-bit hash, which is how "builtin:///<path>" finds it. The output is
// written beside its place and renamed into it when complete. Returns the entry count.
size_t PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                  const PackOptions& options);

// The command line: zenvar_packer [--compress] [--type N] [--version N]
// [--archive-type N] [--archive-version N] FOLDER OUTPUT. Returns the exit code.
int RunPacker(const std::vector<std::string>& arguments);

} // namespace Zenvar::Tools
