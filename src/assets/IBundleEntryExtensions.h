#pragma once

#include "assets/IBundleEntry.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Zenvar::Assets
{

struct IBundleEntryExtensions
{
    // The entry's bytes. Unless `assetType` is Unknown, the entry must be of that
    // type, else an argument error "Expected {0} for asset {1} but found {2}".
    static std::vector<uint8_t> LoadBytes(const IBundleEntry& entry, AssetType assetType);
    // The entry's bytes as UTF-8 text.
    static std::string LoadText(const IBundleEntry& entry);
    // The entry's text parsed as JSON; a parse failure is the JSON reader's error.
    static nlohmann::json ParseJson(const IBundleEntry& entry);
};

} // namespace Zenvar::Assets
