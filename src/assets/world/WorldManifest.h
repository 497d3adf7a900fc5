#pragma once

#include "assets/AssetType.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace Zenvar::VirtualWorld
{

// A world as published: its world bundle and the further bundles fetched on first use.
struct WorldManifest
{
    // One bundle of the world.
    struct BundleInfo
    {
        // For further bundles, the 24 hexadecimal digits of the asset id the bundle stands for.
        std::string Name;
        // Read, not used.
        std::string Md5Hash;
        // Where the bundle is loaded from: a URL one of the asset manager's bundle loaders accepts.
        std::string Url;
        // World marks the world bundle itself; any other type is that of a further bundle.
        Assets::AssetType Type = Assets::AssetType::Unknown;

        bool IsValid() const { return !Name.empty(); }
    };

    // Read, not used.
    int32_t Version = 0;
    std::vector<BundleInfo> Bundles;

    // A missing key keeps its default; "bundles" that is not an array of objects, or
    // a "type" that is no asset type, is an invalid-data error.
    static WorldManifest FromJson(const nlohmann::json& json);
    static WorldManifest Parse(const std::string& text);
};

// The JSON reader's hook (HttpResponse::ReadJson).
void from_json(const nlohmann::json& json, WorldManifest& manifest);

} // namespace Zenvar::VirtualWorld
