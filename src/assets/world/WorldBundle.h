#pragma once

#include "assets/Bundle.h"
#include "assets/IBundleEntry.h"
#include "assets/world/WorldManifest.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zenvar::Assets
{
class IAssetManager;
}

namespace Zenvar::VirtualWorld
{

// A world as one bundle: the world bundle named by its manifest, and further bundles
// that are opened only when an asset they stand for is asked for.
class WorldBundle final : public Assets::Bundle
{
public:
    // The URLs the world loader answers (world manifests).
    static constexpr const char* LoaderPattern = "(file:///|http://|https://).*\\.json";

    // One further bundle of the manifest: an entry without bytes of its own that
    // opens its bundle through the asset manager on first use.
    class RemoteBundleEntry final : public Assets::IBundleEntry
    {
    public:
        RemoteBundleEntry(std::string path, std::string name, Assets::AssetType assetType,
                          uint32_t assetVersion);

        std::shared_ptr<Assets::Bundle> Bundle() const override;
        std::string Name() const override { return _name; }
        // The asset id the name spells.
        ObjectId Id() const override { return _id; }
        Assets::AssetType AssetType() const override { return _assetType; }
        uint32_t AssetVersion() const override { return _assetVersion; }
        // Not implemented: the entry has no bytes of its own.
        std::unique_ptr<Stream> OpenRead() const override;
        uint32_t Size() const override { return 0; }
        Task<std::shared_ptr<Assets::Bundle>> LoadBundleAsync(AsyncContext ctx) override;

        // The bundle's URL.
        const std::string& Path() const { return _path; }

    private:
        static Task<std::shared_ptr<Assets::Bundle>> OpenAsync(RemoteBundleEntry* self);

        std::string _path;
        std::string _name;
        ObjectId _id;
        Assets::AssetType _assetType;
        uint32_t _assetVersion;
        mutable std::mutex _lock;
        std::shared_ptr<Assets::Bundle> _bundle;
    };

    WorldBundle(std::shared_ptr<Assets::Bundle> world,
                std::unordered_map<std::string, std::shared_ptr<RemoteBundleEntry>> remoteBundles);

    // Registers the world loader with the running asset manager (or the given one).
    static void RegisterLoader();
    static void RegisterLoader(Assets::IAssetManager& manager);

    // Opens the world whose manifest is at `url`. Only http and https manifests are
    // read, and a manifest read over the network may name only http and https
    // bundles; "file:///" manifests are read from disk when local worlds are allowed.
    static Task<std::shared_ptr<WorldBundle>> LoadAsync(AsyncContext ctx, std::string url);

    // Whether "file:///" manifests may be opened (content made on this machine); off
    // unless the application turns it on.
    static bool LocalWorldsAllowed();
    static void SetLocalWorldsAllowed(bool allowed);

    std::shared_ptr<Assets::IBundleEntry> TryGetEntry(const ObjectId& id) const override;
    // The world bundle's own entries; the further bundles are not listed.
    std::vector<std::shared_ptr<Assets::IBundleEntry>> Entries() const override;
    void Dispose() override;

    const std::shared_ptr<Assets::Bundle>& World() const { return _world; }

private:
    std::shared_ptr<Assets::Bundle> _world;
    mutable std::mutex _lock;
    std::unordered_map<std::string, std::shared_ptr<RemoteBundleEntry>> _remoteBundles;
};

} // namespace Zenvar::VirtualWorld
