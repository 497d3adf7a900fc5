#include "AssetTestSupport.h"

#include "assets/AssetStats.h"

namespace Zenvar::Assets::Testing
{

void RegisterTestAssetClasses()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       AssetTypeRegistry::Register<ImageLike>(
                           AssetAttribute{AssetType::Image, true},
                           [](std::string url) { return LoaderHooks::ImageFromUrl(url); },
                           [](std::shared_ptr<IBundleEntry> e) { return LoaderHooks::ImageFromEntry(e); });
                       AssetTypeRegistry::Register<MeshLike>(
                           AssetAttribute{AssetType::Mesh, true},
                           [](std::string url) { return LoaderHooks::MeshFromUrl(url); },
                           [](std::shared_ptr<IBundleEntry> e) { return LoaderHooks::MeshFromEntry(e); });
                       AssetTypeRegistry::Register<PrivateLike>(AssetAttribute{AssetType::Audio, false},
                                                                [](std::string url)
                                                                { return LoaderHooks::PrivateFromUrl(url); });
                       AssetTypeRegistry::Register<PrefabLike>(AssetAttribute{AssetType::Prefab, true}, {},
                                                               [](std::shared_ptr<IBundleEntry> e)
                                                               { return LoaderHooks::PrefabFromEntry(e); });
                       AssetTypeRegistry::Register<NoLoaderLike>(AssetAttribute{AssetType::Script, true});
                   });
}

std::shared_ptr<MemoryBundle> MemoryBundle::Make()
{
    auto bundle = std::make_shared<MemoryBundle>();
    bundle->_self = bundle;
    return bundle;
}

std::shared_ptr<MemoryEntry> MemoryBundle::Add(ObjectId id, AssetType type, std::string name,
                                               bool holdsContents)
{
    auto entry = std::make_shared<MemoryEntry>(id, type, std::move(name));
    if (holdsContents)
        entry->SetBundle(_self.lock());
    _entries.push_back(entry);
    return entry;
}

std::shared_ptr<IBundleEntry> MemoryBundle::TryGetEntry(const ObjectId& id) const
{
    for (auto& entry : _entries)
        if (entry->Id() == id)
            return entry;
    return nullptr;
}

std::vector<std::shared_ptr<IBundleEntry>> MemoryBundle::Entries() const
{
    return std::vector<std::shared_ptr<IBundleEntry>>(_entries.begin(), _entries.end());
}

void AssetManagerFixture::SetUp()
{
    RegisterTestAssetClasses();
    LoaderHooks::Reset();
    AssetStats::Reset();
    manager = std::make_shared<AssetManager>();
    manager->SetName("AssetManager");
    auto bind = Async::Run([m = manager](const AsyncContext& ctx) { return m->BindAsync(ctx); });
    ASSERT_TRUE(harness.RunUntilComplete(bind));
    ASSERT_EQ(AssetManager::Instance(), manager.get());
}

void AssetManagerFixture::TearDown()
{
    if (manager)
        manager->Unbind();
    Drain();
    LoaderHooks::Reset();
}

} // namespace Zenvar::Assets::Testing
