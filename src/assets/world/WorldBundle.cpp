/*
 * Opens a world from a JSON manifest: the bundle of the first World record is loaded at once,
 * while records of other types become entries whose bundles load on request. RegisterLoader
 * connects this to the asset manager, so that matching URLs reach LoadAsync. An id lookup tries
 * the remote entries first and then the world bundle. Each remote entry guards its opened bundle
 * with its own lock, and WorldBundle guards the table of entries with another.
 */
#include "assets/world/WorldBundle.h"

#include "assets/AssetLoadException.h"
#include "assets/FileStream.h"
#include "assets/HttpClient.h"
#include "assets/IAssetManager.h"
#include "core/Module.h"
#include "core/StreamExtensions.h"
#include "platform/base/Exceptions.h"

#include <atomic>

namespace Zenvar::VirtualWorld
{

namespace
{

constexpr std::string_view FilePrefix = "file:///";
std::atomic<bool> s_localWorldsAllowed{false};

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsNetworkUrl(const std::string& url)
{
    return StartsWith(url, "http://") || StartsWith(url, "https://");
}

WorldManifest ReadLocalManifest(const std::string& url)
{
    auto file = FileStream::OpenRead(url.substr(FilePrefix.size()));
    std::string text = StreamExtensions::ReadAllText(*file, -1);
    // Released before parsing, so a malformed manifest does not keep the file open.
    file->Dispose();
    return WorldManifest::Parse(text);
}

} // namespace

bool WorldBundle::LocalWorldsAllowed()
{
    return s_localWorldsAllowed.load();
}

void WorldBundle::SetLocalWorldsAllowed(bool allowed)
{
    s_localWorldsAllowed.store(allowed);
}

// _id is built from the member because the parameter has been moved from; this needs _name to be
// declared before _id in the class.
WorldBundle::RemoteBundleEntry::RemoteBundleEntry(std::string path, std::string name,
                                                  Assets::AssetType assetType, uint32_t assetVersion)
    : _path(std::move(path)), _name(std::move(name)), _id(_name), _assetType(assetType),
      _assetVersion(assetVersion)
{
}

std::shared_ptr<Assets::Bundle> WorldBundle::RemoteBundleEntry::Bundle() const
{
    std::lock_guard lock(_lock);
    return _bundle;
}

std::unique_ptr<Stream> WorldBundle::RemoteBundleEntry::OpenRead() const
{
    throw NotImplementedException();
}

Task<std::shared_ptr<Assets::Bundle>> WorldBundle::RemoteBundleEntry::LoadBundleAsync(AsyncContext)
{
    return OpenAsync(this);
}

// The lock is not held across the await, so two callers may both start a load. The first to finish
// stores its bundle; the other drops its own result and returns the stored one, so both end up
// sharing one bundle.
Task<std::shared_ptr<Assets::Bundle>> WorldBundle::RemoteBundleEntry::OpenAsync(RemoteBundleEntry* self)
{
    if (auto open = self->Bundle())
        co_return open;
    // A failed open leaves the entry unloaded; the next use tries again.
    auto load = Module<>::Get<Assets::IAssetManager>().LoadBundleAsync(self->_path);
    std::shared_ptr<Assets::Bundle> bundle = co_await load;
    std::lock_guard lock(self->_lock);
    if (!self->_bundle)
        self->_bundle = std::move(bundle);
    co_return self->_bundle;
}

WorldBundle::WorldBundle(std::shared_ptr<Assets::Bundle> world,
                         std::unordered_map<std::string, std::shared_ptr<RemoteBundleEntry>> remoteBundles)
    : _world(std::move(world)), _remoteBundles(std::move(remoteBundles))
{
}

void WorldBundle::RegisterLoader()
{
    RegisterLoader(Module<>::Get<Assets::IAssetManager>());
}

void WorldBundle::RegisterLoader(Assets::IAssetManager& manager)
{
    manager.RegisterBundleLoader(
        LoaderPattern,
        [](AsyncContext ctx, std::string url) -> Task<std::shared_ptr<Assets::Bundle>>
        {
            // A task of WorldBundle does not convert to a task of Bundle, so the result is awaited
            // here and the pointer converted on return.
            auto load = LoadAsync(std::move(ctx), std::move(url));
            std::shared_ptr<WorldBundle> world = co_await load;
            co_return world;
        });
}

Task<std::shared_ptr<WorldBundle>> WorldBundle::LoadAsync(AsyncContext ctx, std::string url)
{
    bool local = StartsWith(url, FilePrefix);
    if (local && !LocalWorldsAllowed())
        throw ArgumentException("World manifests from local files are not allowed: " + url);
    if (!local && !IsNetworkUrl(url))
        throw ArgumentException("A world manifest is read only over http or https: " + url);

    WorldManifest manifest;
    if (local)
    {
        manifest = ReadLocalManifest(url);
    }
    else
    {
        auto read = Http::HttpClient::ReadJsonAsync<WorldManifest>(ctx, url, true);
        manifest = co_await read;
        // A downloaded manifest must not make the client open local files as bundles.
        for (const auto& record : manifest.Bundles)
        {
            if (!IsNetworkUrl(record.Url))
                throw ArgumentException("The world manifest " + url +
                                        " names a bundle that is not on http or https: " + record.Url);
        }
    }

    // Points into manifest.Bundles, so that list must not change while the pointer is in use.
    // Further World records are ignored, since the loop that builds the remote entries skips them
    // too.
    const WorldManifest::BundleInfo* worldRecord = nullptr;
    for (const auto& record : manifest.Bundles)
    {
        if (record.Type == Assets::AssetType::World)
        {
            worldRecord = &record;
            break;
        }
    }
    if (worldRecord == nullptr || !worldRecord->IsValid())
        throw Assets::AssetLoadException(Assets::AssetType::World, url, nullptr);

    auto open = Module<>::Get<Assets::IAssetManager>().LoadBundleAsync(worldRecord->Url);
    std::shared_ptr<Assets::Bundle> world = co_await open;

    std::unordered_map<std::string, std::shared_ptr<RemoteBundleEntry>> remote;
    for (const auto& record : manifest.Bundles)
    {
        if (record.Type == Assets::AssetType::World)
            continue;
        // Keyed by name because TryGetEntry searches with the text of the id; of two records with
        // one name, the later wins. The bundle itself is not loaded here.
        remote[record.Name] = std::make_shared<RemoteBundleEntry>(record.Url, record.Name, record.Type, 1);
    }
    auto bundle = std::make_shared<WorldBundle>(std::move(world), std::move(remote));
    // Opening the same manifest again finds this bundle.
    bundle->SetUrl(url);
    co_return bundle;
}

// A remote entry hides a world entry with the same id. The inner scope releases the lock before
// the world bundle is asked.
std::shared_ptr<Assets::IBundleEntry> WorldBundle::TryGetEntry(const ObjectId& id) const
{
    {
        std::lock_guard lock(_lock);
        auto it = _remoteBundles.find(id.ToString());
        if (it != _remoteBundles.end())
            return it->second;
    }
    return _world ? _world->TryGetEntry(id) : nullptr;
}

// Remote entries are not listed here; they are found through TryGetEntry.
std::vector<std::shared_ptr<Assets::IBundleEntry>> WorldBundle::Entries() const
{
    return _world ? _world->Entries() : std::vector<std::shared_ptr<Assets::IBundleEntry>>();
}

// Drops the table's references to the remote entries; later lookups go straight to the world
// bundle, which stays referenced.
void WorldBundle::Dispose()
{
    std::lock_guard lock(_lock);
    _remoteBundles.clear();
}

} // namespace Zenvar::VirtualWorld
