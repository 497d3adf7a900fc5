#pragma once

#include "assets/Asset.h"
#include "assets/AssetTypeInfo.h"
#include "assets/Bundle.h"
#include "assets/CachedAsset.h"
#include "assets/IAssetManager.h"
#include "assets/KeyNotFoundException.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "core/Regex.h"

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Zenvar::Assets
{

// Loads every kind of asset once per id, counts references on it, and keeps
// released assets in a size-limited least-recently-used cache. Loads, lookups and
// releases may come from any thread; asset resources are freed on the main thread.
class AssetManager final : public Module<AssetManager>, public IModule, public IAssetManager
{
public:
    static constexpr int32_t DefaultCacheSize = 134'217'728;
    static constexpr int32_t DefaultMaxCachedAssetSize = 16'777'216;

    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info =
            ClassInfo::Make<AssetManager>(&GenericClassInfo()).ModuleInterface<IAssetManager>();
        return info;
    }

    AssetManager();
    ~AssetManager() override;

    using IAssetManager::LoadAssetAsync;
    using IAssetManager::TryGetAsset;

    std::shared_ptr<Asset> TryGetAsset(const std::shared_ptr<IBundleEntry>& bundleEntry) override;
    std::shared_ptr<Asset> TryGetAsset(const ObjectId& id) override;
    void RegisterBundleLoader(std::string pattern, BundleLoaderDelegate loader) override;
    Task<std::shared_ptr<Bundle>> LoadBundleAsync(std::string url) override;
    void UnloadBundle(std::shared_ptr<Bundle> bundle) override;
    void AddBundle(std::shared_ptr<Bundle> bundle) override;
    Task<std::shared_ptr<Asset>> LoadAssetAsync(std::shared_ptr<IBundleEntry> bundleEntry) override;
    Task<std::shared_ptr<Asset>> LoadAssetAsync(ObjectId assetId) override;
    std::shared_ptr<Asset> AddAsset(std::shared_ptr<Asset> asset, std::string url) override;
    AssetType GetAssetType(const std::type_info& assetClass) const override;
    void DisposeCache() override;

    int32_t CacheSize() const override { return _cacheSize.load(std::memory_order_relaxed); }
    void SetCacheSize(int32_t size) override { _cacheSize.store(size, std::memory_order_relaxed); }
    int32_t MaxCachedAssetSize() const override
    {
        return _maxCachedAssetSize.load(std::memory_order_relaxed);
    }
    void SetMaxCachedAssetSize(int32_t size) override
    {
        _maxCachedAssetSize.store(size, std::memory_order_relaxed);
    }

    std::shared_ptr<Asset> TryGetAssetOfClass(const std::type_info& assetClass,
                                              const std::string& url) override;
    Task<std::shared_ptr<Asset>> LoadAssetOfClassAsync(const std::type_info& assetClass, std::string url,
                                                       LoadAssetDelegate loadAsset) override;
    Task<std::vector<std::shared_ptr<Asset>>>
    LoadAssetsOfClassAsync(const std::type_info& assetClass,
                           std::function<bool(const Asset&)> isInstance) override;

    // The assets of class TAsset held by registry entries, in registry order, without
    // adding references.
    template <class TAsset> std::vector<std::shared_ptr<TAsset>> GetAssets() const
    {
        std::vector<std::shared_ptr<TAsset>> result;
        for (auto& asset : HeldAssets())
            if (auto typed = std::dynamic_pointer_cast<TAsset>(asset))
                result.push_back(std::move(typed));
        return result;
    }

    // The running manager's slot for the type; none when no class is registered.
    // Folder has no slot: asking for it is an out-of-range error.
    static const AssetTypeInfo* GetTypeInfo(AssetType type);
    // The class's record, looked up once per class and then kept; an unregistered
    // class is a key-not-found error.
    template <class TAsset> static const AssetTypeInfo& GetTypeInfo()
    {
        static std::atomic<const AssetTypeInfo*> s_cached{nullptr};
        if (const AssetTypeInfo* cached = s_cached.load(std::memory_order_acquire))
            return *cached;
        const AssetTypeInfo& info = RunningInstance().TypeInfoOf(typeid(TAsset));
        s_cached.store(&info, std::memory_order_release);
        return info;
    }
    // The id of the asset of that type loaded from the URL.
    static ObjectId GetObjectId(AssetType type, const std::string& url);

    // The open bundles, in the order added.
    std::vector<std::shared_ptr<Bundle>> Bundles() const;
    // The summed sizes of the cached assets.
    int32_t EstimatedCacheSize() const;

    // The entry-level reference operations: one more reference (taking a cached
    // entry out of the cache) and one reference given back (caching or freeing the
    // asset when it was the last).
    int32_t AddRef(CachedAsset& entry);
    void DisposeAsset(CachedAsset& entry);

private:
    struct BundleLoader
    {
        std::shared_ptr<Regex> Pattern;
        BundleLoaderDelegate Loader;
    };
    using EntryList = std::vector<std::shared_ptr<CachedAsset>>;

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    static AssetManager& RunningInstance();
    const AssetTypeInfo& TypeInfoOf(const std::type_info& assetClass) const;
    const AssetTypeInfo* FindTypeInfo(const std::type_info& assetClass) const;
    const AssetTypeInfo* TypeSlot(AssetType type) const;
    std::vector<std::shared_ptr<Asset>> HeldAssets() const;

    std::shared_ptr<CachedAsset> GetOrCreateCachedAsset(const AssetTypeInfo& typeInfo, const ObjectId& id,
                                                        std::shared_ptr<IBundleEntry> bundleEntry);
    std::shared_ptr<Asset> TryGetAssetOf(const std::shared_ptr<CachedAsset>& entry);
    Task<CachedAssetState> WaitForLoadingStateAsync(std::shared_ptr<CachedAsset> entry);
    Task<std::shared_ptr<Asset>> LoadCachedAssetAsync(std::shared_ptr<CachedAsset> entry,
                                                      LoadAssetDelegate loadAsset);
    // Coroutines take the class by pointer: parameters of coroutines are values.
    Task<std::shared_ptr<Asset>> LoadUrlAssetAsync(const std::type_info* assetClass, std::string url,
                                                   LoadAssetDelegate loadAsset);
    Task<std::vector<std::shared_ptr<Asset>>>
    LoadAllOfClassAsync(const std::type_info* assetClass, std::function<bool(const Asset&)> isInstance);
    static Task<std::shared_ptr<Asset>> LoadFromBundleEntryAsync(const AssetTypeInfo* typeInfo,
                                                                 std::shared_ptr<IBundleEntry> entry);

    friend class Asset;

    // Behind Asset::AddRef, TryAddRef and Dispose. `manager` is the running manager
    // (none after it unloaded: nothing is cached then). A holder that its entry no
    // longer holds is a freed asset: its calls change nothing.
    static void AddRefFor(AssetManager* manager, CachedAsset& entry, const Asset* holder);
    static bool TryAddRefFor(AssetManager* manager, CachedAsset& entry, const Asset* holder);
    static void Release(AssetManager* manager, CachedAsset& entry, const Asset* holder);

    // Entry lock held.
    static void AddRefLocked(AssetManager* manager, CachedAsset& entry);
    // Entry lock held; registry lock taken inside. Victims are evicted by the caller
    // once it has left the entry's lock.
    bool MoveToCache(CachedAsset& entry, EntryList& victims);
    // Registry lock held.
    void MoveFromCacheLocked(CachedAsset& entry);
    void TakeVictimsLocked(int64_t target, EntryList& victims);
    // No lock held: frees the victims that nobody took back meanwhile.
    void Evict(const EntryList& victims);

    std::array<const AssetTypeInfo*, 255> _typesByAssetType{};
    std::unordered_map<std::type_index, const AssetTypeInfo*> _typesByType;

    // The registry lock: guards the registry, the cache list, the cached total and
    // every entry's cache position.
    mutable std::mutex _registryLock;
    std::unordered_map<ObjectId, std::shared_ptr<CachedAsset>> _assetsById;
    EntryList _registryOrder;
    std::list<std::shared_ptr<CachedAsset>> _cache;
    int64_t _estimatedCacheSize = 0;

    // Bundles and loaders change on the main thread but are read by loads on any thread.
    mutable std::mutex _bundlesLock;
    std::vector<BundleLoader> _bundleLoaders;
    std::vector<std::shared_ptr<Bundle>> _bundles;

    std::atomic<int32_t> _cacheSize{DefaultCacheSize};
    std::atomic<int32_t> _maxCachedAssetSize{DefaultMaxCachedAssetSize};
};

} // namespace Zenvar::Assets
