// Feeds arbitrary text to the world manifest reader, as it reads manifests
// downloaded from the content network, then looks up the world record and the
// further bundles the way opening a world does. Every failure must be a clean
// exception.
#include "assets/world/WorldBundle.h"
#include "assets/world/WorldManifest.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar;
    using namespace Zenvar::VirtualWorld;
    try
    {
        auto manifest = WorldManifest::Parse(std::string(reinterpret_cast<const char*>(data), size));
        std::unordered_map<std::string, std::shared_ptr<WorldBundle::RemoteBundleEntry>> remote;
        for (const auto& record : manifest.Bundles)
        {
            if (record.Type == Assets::AssetType::World)
                continue;
            remote[record.Name] =
                std::make_shared<WorldBundle::RemoteBundleEntry>(record.Url, record.Name, record.Type, 1);
        }
        WorldBundle world(nullptr, std::move(remote));
        for (const auto& record : manifest.Bundles)
        {
            if (auto entry = world.TryGetEntry(ObjectId(record.Name)))
                (void)entry->Id();
        }
        world.Dispose();
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
