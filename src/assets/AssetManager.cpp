/*
 * Hands out shared assets through entries that hold a state, a reference count and the asset, and
 * registers entries by id when their class allows it. WaitForLoadingStateAsync lets one caller
 * claim an entry, LoadCachedAssetAsync runs the load and wakes the callers waiting for it. When
 * Release drops the last reference, the asset goes to a size-limited list or is freed, and a new
 * reference takes it out of the list. Where two locks are needed, the entry's lock comes before
 * the registry lock, and DisposeInternal is called with neither held. LoadAsync must fill the type
 * tables before lookups by class can succeed.
 */
#include "assets/AssetManager.h"

#include "assets/AssetLoadException.h"
#include "assets/AssetNotAvailableException.h"
#include "assets/AssetStats.h"
#include "assets/AssetTypeRegistry.h"
#include "assets/IBundleEntry.h"
#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "platform/engine/Debug.h"
#include "platform/tasks/Tasks.h"

#include <algorithm>

namespace Zenvar::Assets
{

AssetManager::AssetManager() = default;

AssetManager::~AssetManager()
{
    // An entry and its loaded asset hold each other; at the end of the run the entries
    // let go, so the assets are freed with their last holders.
    EntryList entries;
    {
        std::lock_guard lock(_registryLock);
        entries = _registryOrder;
        // An entry whose class does not allow caching is missing from the registry but can still
        // be in the cache list, so both are gathered. An entry in both is passed twice below, and
        // the second pass finds it already empty.
        entries.insert(entries.end(), _cache.begin(), _cache.end());
        for (auto& entry : _cache)
            entry->_inCache = false;
        _cache.clear();
        _estimatedCacheSize = 0;
    }
    for (auto& entry : entries)
    {
        // Declared before the lock, so it is destroyed after it: if this was the asset's last
        // holder, its destructor runs with the entry's lock already left.
        std::shared_ptr<Asset> released;
        std::lock_guard lock(entry->_lock);
        released = std::move(entry->_asset);
        entry->_state = CachedAssetState::None;
        entry->_refs = 0;
    }
}

// ---------------------------------------------------------------------------
// Module

Task<> AssetManager::LoadAsync(AsyncContext)
{
    {
        std::lock_guard lock(_registryLock);
        // Clearing the list invalidates every stored position, so the flags are dropped first;
        // otherwise MoveFromCacheLocked could erase through a dead iterator.
        for (auto& entry : _cache)
            entry->_inCache = false;
        _cache.clear();
        _estimatedCacheSize = 0;
        _assetsById.clear();
        _registryOrder.clear();
    }
    {
        std::lock_guard lock(_bundlesLock);
        _bundleLoaders.clear();
        _bundles.clear();
    }
    _typesByAssetType.fill(nullptr);
    _typesByType.clear();
    for (const AssetTypeInfo* info : AssetTypeRegistry::Registered())
    {
        // The table has slots 0 to 254. A type numbered 255 gets no slot but is still found by its
        // class. If two records share a type, the later one keeps the slot; if a class repeats,
        // emplace keeps its first record.
        auto slot = static_cast<size_t>(info->AssetType);
        if (slot < _typesByAssetType.size())
            _typesByAssetType[slot] = info;
        _typesByType.emplace(info->Type, info);
    }
    co_return;
}

// Frees only cached assets without references. Assets that are still held stay with their holders,
// and their entries stay registered.
void AssetManager::Unload()
{
    DisposeCache();
}

// ---------------------------------------------------------------------------
// Types

AssetManager& AssetManager::RunningInstance()
{
    AssetManager* manager = Instance();
    if (!manager)
        throw NullReferenceException("The asset manager is not loaded.");
    return *manager;
}

const AssetTypeInfo* AssetManager::FindTypeInfo(const std::type_info& assetClass) const
{
    // The match is on the exact class: a class derived from a registered one is not found through
    // its base.
    auto it = _typesByType.find(std::type_index(assetClass));
    return it == _typesByType.end() ? nullptr : it->second;
}

const AssetTypeInfo& AssetManager::TypeInfoOf(const std::type_info& assetClass) const
{
    if (const AssetTypeInfo* info = FindTypeInfo(assetClass))
        return *info;
    throw KeyNotFoundException("The given key '" + ClassInfo::TypeName(assetClass) +
                               "' was not present in the dictionary.");
}

// Null means a type in range without a record, while a number of 255 or more throws, so callers
// have to handle both outcomes.
const AssetTypeInfo* AssetManager::TypeSlot(AssetType type) const
{
    auto slot = static_cast<size_t>(type);
    if (slot >= _typesByAssetType.size())
        throw IndexOutOfRangeException();
    return _typesByAssetType[slot];
}

const AssetTypeInfo* AssetManager::GetTypeInfo(AssetType type)
{
    return RunningInstance().TypeSlot(type);
}

AssetType AssetManager::GetAssetType(const std::type_info& assetClass) const
{
    const AssetTypeInfo* info = FindTypeInfo(assetClass);
    return info ? info->AssetType : AssetType::Unknown;
}

ObjectId AssetManager::GetObjectId(AssetType type, const std::string& url)
{
    // The type is part of the id, so one URL loaded as two types gives two ids. Loading, adding
    // and looking up by URL all build their ids here, which is how they meet at the same entry.
    return ObjectId(static_cast<int32_t>(type), HashBuilder::Hash(url));
}

// ---------------------------------------------------------------------------
// Registry and references

std::shared_ptr<CachedAsset> AssetManager::GetOrCreateCachedAsset(const AssetTypeInfo& typeInfo,
                                                                  const ObjectId& id,
                                                                  std::shared_ptr<IBundleEntry> bundleEntry)
{
    // Without AllowCache each call makes a fresh, unregistered entry: two loads of one id do not
    // share a result, and TryGetAsset by id does not find it.
    if (!typeInfo.Attributes.AllowCache)
        return std::make_shared<CachedAsset>(id, typeInfo.AssetType, std::move(bundleEntry));
    std::lock_guard lock(_registryLock);
    auto it = _assetsById.find(id);
    // The existing entry keeps the bundle entry it was made with, and the one passed in is
    // dropped. Entries stay registered after their asset is freed, so the same entry can be loaded
    // again later.
    if (it != _assetsById.end())
        return it->second;
    auto entry = std::make_shared<CachedAsset>(id, typeInfo.AssetType, std::move(bundleEntry));
    _assetsById.emplace(id, entry);
    _registryOrder.push_back(entry);
    return entry;
}

void AssetManager::AddRefLocked(AssetManager* manager, CachedAsset& entry)
{
    // Only the step from zero references on a cached entry needs more than counting: it leaves the
    // list, becomes Loaded and ends with a count of 1. Without a manager there is no list to
    // leave, so just the state changes.
    if (entry._refs == 0 && entry._state == CachedAssetState::Cached)
    {
        if (manager)
        {
            std::lock_guard lock(manager->_registryLock);
            manager->MoveFromCacheLocked(entry);
        }
        entry._state = CachedAssetState::Loaded;
    }
    ++entry._refs;
}

int32_t AssetManager::AddRef(CachedAsset& entry)
{
    std::lock_guard lock(entry._lock);
    AddRefLocked(this, entry);
    return entry._refs;
}

void AssetManager::AddRefFor(AssetManager* manager, CachedAsset& entry, const Asset* holder)
{
    std::lock_guard lock(entry._lock);
    if (entry._asset.get() == holder)
        AddRefLocked(manager, entry);
}

bool AssetManager::TryAddRefFor(AssetManager* manager, CachedAsset& entry, const Asset* holder)
{
    std::lock_guard lock(entry._lock);
    // With no references, only a cached asset can be revived. Any other state at zero means there
    // is nothing to share, and the caller gets false with the count unchanged.
    if (entry._asset.get() != holder || (entry._refs <= 0 && entry._state != CachedAssetState::Cached))
        return false;
    AddRefLocked(manager, entry);
    return true;
}

void AssetManager::DisposeAsset(CachedAsset& entry)
{
    // A null holder skips the holder check in Release, because the caller names the entry itself
    // and not a particular asset.
    Release(this, entry, nullptr);
}

void AssetManager::Release(AssetManager* manager, CachedAsset& entry, const Asset* holder)
{
    // Both are filled under the entry's lock but used after it is left. Evict locks other entries,
    // and holding two entry locks at once could deadlock with a thread that takes them the other
    // way round.
    std::shared_ptr<Asset> dead;
    EntryList victims;
    {
        std::lock_guard lock(entry._lock);
        if (holder && entry._asset.get() != holder)
            return;
        // A surplus release is ignored, so the count does not go below zero.
        if (entry._refs <= 0)
            return;
        --entry._refs;
        // Only a loaded asset is cached or freed here; a load in progress keeps its entry.
        if (entry._refs == 0 && entry._state == CachedAssetState::Loaded && entry._asset)
        {
            // On a drop from 2 to 1 nothing more happens. On 1 to 0 the asset is cached if its
            // size is accepted, otherwise it leaves the entry, which returns to None and can be
            // loaded anew.
            if (manager && manager->MoveToCache(entry, victims))
                entry._state = CachedAssetState::Cached;
            else
            {
                dead = std::move(entry._asset);
                entry._state = CachedAssetState::None;
            }
        }
    }
    if (dead)
        dead->DisposeInternal();
    if (manager)
        manager->Evict(victims);
}

std::shared_ptr<Asset> AssetManager::TryGetAssetOf(const std::shared_ptr<CachedAsset>& entry)
{
    // The check and the reference are one step under the entry's lock, so an entry
    // evicted meanwhile is seen as empty instead of handing out a freed asset.
    std::lock_guard lock(entry->_lock);
    // An entry that is still loading answers null: this lookup does not wait for the load.
    if (!entry->_asset ||
        (entry->_state != CachedAssetState::Loaded && entry->_state != CachedAssetState::Cached))
        return nullptr;
    AddRefLocked(this, *entry);
    return entry->_asset;
}

std::shared_ptr<Asset> AssetManager::TryGetAsset(const ObjectId& id)
{
    std::shared_ptr<CachedAsset> entry;
    {
        // The entry is copied out and the registry lock left before the entry's lock is taken,
        // since taking them in this order would reverse the one used elsewhere.
        std::lock_guard lock(_registryLock);
        auto it = _assetsById.find(id);
        if (it == _assetsById.end())
            return nullptr;
        entry = it->second;
    }
    return TryGetAssetOf(entry);
}

std::shared_ptr<Asset> AssetManager::TryGetAsset(const std::shared_ptr<IBundleEntry>& bundleEntry)
{
    if (!bundleEntry)
        throw ArgumentNullException("bundleEntry");
    return TryGetAsset(bundleEntry->Id());
}

std::shared_ptr<Asset> AssetManager::TryGetAssetOfClass(const std::type_info& assetClass,
                                                        const std::string& url)
{
    const AssetTypeInfo* info = FindTypeInfo(assetClass);
    if (!info)
        throw AssetNotFoundException(assetClass, url);
    return TryGetAsset(GetObjectId(info->AssetType, url));
}

// ---------------------------------------------------------------------------
// The cache

bool AssetManager::MoveToCache(CachedAsset& entry, EntryList& victims)
{
    int32_t size = entry._asset->EstimatedSizeInBytes();
    // An asset of exactly the maximum size is still accepted. A size of zero or less is refused,
    // so each listed entry adds to the total.
    if (size <= 0 || size > MaxCachedAssetSize())
        return false;
    std::lock_guard lock(_registryLock);
    // Room is made before the entry is listed, so it cannot become its own victim. With a limit of
    // 100 and a size of 30 the target is 70: a total of 90 whose oldest entries are 10 and 15
    // falls to 80, then 65, and ends at 95.
    TakeVictimsLocked(static_cast<int64_t>(CacheSize()) - size, victims);
    _estimatedCacheSize += size;
    // The counted size is remembered, so removal subtracts the same number even if the asset's
    // estimate changes meanwhile.
    entry._cachedSize = size;
    entry._inCache = true;
    // New entries go to the back and victims are taken from the front, which keeps the list
    // ordered by last release. The stored position lets a revived entry be erased without a
    // search.
    _cache.push_back(entry.shared_from_this());
    entry._cachePosition = std::prev(_cache.end());
    return true;
}

void AssetManager::MoveFromCacheLocked(CachedAsset& entry)
{
    // An entry already picked as a victim is still in state Cached but no longer in the list. Its
    // position is dead and its size already subtracted, so nothing is left to do.
    if (!entry._inCache)
        return;
    _cache.erase(entry._cachePosition);
    _estimatedCacheSize -= entry._cachedSize;
    entry._inCache = false;
}

void AssetManager::TakeVictimsLocked(int64_t target, EntryList& victims)
{
    // Victims keep the state Cached and stay alive through the list passed in; Evict decides later
    // whether their assets are really freed.
    while (!_cache.empty() && _estimatedCacheSize > target)
    {
        std::shared_ptr<CachedAsset> victim = std::move(_cache.front());
        _cache.pop_front();
        _estimatedCacheSize -= victim->_cachedSize;
        victim->_inCache = false;
        victims.push_back(std::move(victim));
    }
}

void AssetManager::Evict(const EntryList& victims)
{
    for (auto& victim : victims)
    {
        std::shared_ptr<Asset> dead;
        {
            // Since the victim was picked, another thread may have referenced it, making it
            // Loaded, or also released it again, putting it back in the list. Both locks are
            // needed to check the state, the count and the list flag together.
            std::lock_guard entryLock(victim->_lock);
            std::lock_guard registryLock(_registryLock);
            // A victim that was taken back (and perhaps cached again) meanwhile stays.
            if (victim->_state == CachedAssetState::Cached && victim->_refs == 0 && !victim->_inCache)
            {
                dead = std::move(victim->_asset);
                victim->_state = CachedAssetState::None;
            }
        }
        if (dead)
            dead->DisposeInternal();
    }
}

void AssetManager::DisposeCache()
{
    EntryList victims;
    {
        std::lock_guard lock(_registryLock);
        // The total is not negative, so a target of -1 keeps the loop going until the list is
        // empty.
        TakeVictimsLocked(-1, victims);
    }
    Evict(victims);
}

int32_t AssetManager::EstimatedCacheSize() const
{
    std::lock_guard lock(_registryLock);
    return static_cast<int32_t>(_estimatedCacheSize);
}

std::vector<std::shared_ptr<Asset>> AssetManager::HeldAssets() const
{
    EntryList entries;
    {
        std::lock_guard lock(_registryLock);
        // Working on a copy means no entry is asked for its asset while the registry lock is held,
        // which keeps to the lock order.
        entries = _registryOrder;
    }
    std::vector<std::shared_ptr<Asset>> assets;
    for (auto& entry : entries)
        if (auto asset = entry->Asset())
            assets.push_back(std::move(asset));
    return assets;
}

// ---------------------------------------------------------------------------
// Loading

Task<CachedAssetState> AssetManager::WaitForLoadingStateAsync(std::shared_ptr<CachedAsset> entry)
{
    // The wait holds a reference of its own, so the entry is neither freed nor
    // evicted meanwhile; it is given back however the wait ends.
    AddRef(*entry);
    // Declared before the lock in the loop, so on return that lock is left before DisposeAsset
    // takes it again. The raw pointer stays valid because the coroutine's own parameter outlives
    // this object.
    struct GiveBack
    {
        AssetManager* manager;
        CachedAsset* entry;
        ~GiveBack() { manager->DisposeAsset(*entry); }
    } giveBack{this, entry.get()};

    AsyncContext ctx = AsyncContext::Current();
    for (;;)
    {
        // Kept outside the locked block so that the wait happens with the lock left; a mutex held
        // across a suspension would block the loader that has to finish.
        Task<> loaded;
        {
            std::lock_guard lock(entry->_lock);
            switch (entry->_state)
            {
            case CachedAssetState::None:
                // The first caller claims the load, and later ones find Loading and wait. From a
                // count of 0 the wait's own reference makes 1, this one makes 2, and giving back
                // the first leaves 1 for the caller.
                entry->_state = CachedAssetState::Loading;
                ++entry->_refs;
                co_return CachedAssetState::Loading;
            case CachedAssetState::Loaded:
                ++entry->_refs;
                co_return CachedAssetState::Loaded;
            case CachedAssetState::Loading:
                // The first waiter creates the signal and later ones share it. Its task is taken
                // under the lock, so the loader cannot remove the signal between the state check
                // and this step.
                if (!entry->_waitForLoading)
                    entry->_waitForLoading.emplace();
                loaded = entry->_waitForLoading->GetTask();
                break;
            default:
                // A cached entry does not end up here, because the reference taken at the start
                // has already turned it into Loaded.
                throw NotSupportedException("Asset '" + entry->_id.ToString() +
                                            "' cannot be loaded in state " +
                                            std::to_string(static_cast<int32_t>(entry->_state)));
            }
        }
        {
            ScopedAutoDecrement waiting(AssetStats::WaitForLoad);
            // Neither the other load's failure nor a cancellation of this wait is
            // raised here: the state is looked at again below.
            try
            {
                if (ctx)
                {
                    auto wait = ctx.Wait(loaded);
                    co_await wait;
                }
                else
                {
                    co_await loaded;
                }
            }
            catch (...)
            {
            }
        }
        // A cancelled waiter leaves here, and its reference is given back. Otherwise the state is
        // read again: after a success it is Loaded, after a failure it is None, so one waiter
        // claims the entry and runs its own load.
        if (ctx)
            ctx.ThrowIfCancelled();
    }
}

Task<std::shared_ptr<Asset>> AssetManager::LoadCachedAssetAsync(std::shared_ptr<CachedAsset> entry,
                                                                LoadAssetDelegate loadAsset)
{
    ScopedAutoDecrement loading(AssetStats::Loading);
    auto claim = WaitForLoadingStateAsync(entry);
    CachedAssetState state = co_await claim;
    // The claim has already counted a reference for the caller, so the asset is returned without
    // adding another.
    if (state == CachedAssetState::Loaded)
        co_return entry->Asset();

    AsyncContext ctx = AsyncContext::Current();
    int retryDelay = 0;
    for (;;)
    {
        bool notAvailable = false;
        std::string notAvailableText;
        std::exception_ptr failure;
        try
        {
            if (ctx)
                ctx.ThrowIfCancelled();
            // The first attempt starts at once; only a retry waits, with the seconds turned into
            // milliseconds.
            if (retryDelay >= 1)
            {
                auto delay = ctx ? ctx.Delay(retryDelay * 1000) : Tasks::Delay(retryDelay * 1000);
                co_await delay;
            }
            auto load = loadAsset();
            std::shared_ptr<Asset> asset = co_await load;
            // A cancellation that arrived during the load is raised before the entry is touched,
            // so it takes the failure path below.
            if (ctx)
                ctx.ThrowIfCancelled();
            if (!asset)
                throw NullReferenceException("The load of asset '" + entry->_id.ToString() +
                                             "' gave no asset.");
            std::optional<TaskCompletionSource<>> signal;
            {
                std::lock_guard lock(entry->_lock);
                // The link back to the entry is set before the state says Loaded, so a thread that
                // finds the asset under this lock also finds it linked.
                asset->_cachedAsset = entry;
                entry->_asset = asset;
                entry->_state = CachedAssetState::Loaded;
                signal.swap(entry->_waitForLoading);
            }
            // Signalled after the lock is left, because a resumed waiter goes straight for the
            // same lock to read the state.
            if (signal)
                signal->TrySetResult();
            co_return asset;
        }
        catch (const AssetNotAvailableException& e)
        {
            notAvailable = true;
            notAvailableText = ExceptionTypeName(e) + ": " + e.what();
        }
        catch (...)
        {
            failure = std::current_exception();
        }

        if (notAvailable)
        {
            // The delay runs 1, 2, 4, 8, 16 and then stays at 16 seconds. There is no limit on
            // attempts: the loop ends by success, another kind of failure or cancellation.
            // Meanwhile the entry stays Loading, so other callers keep waiting.
            retryDelay = std::clamp(retryDelay * 2, 1, 16);
            Engine::Debug::LogWarning("Asset not available.  Retrying in " + std::to_string(retryDelay) +
                                      " seconds\n" + notAvailableText);
            continue;
        }

        std::optional<TaskCompletionSource<>> signal;
        {
            // The state must be None before the signal is raised; a waiter that woke to Loading
            // would create a new signal and wait for a load that has already ended.
            std::lock_guard lock(entry->_lock);
            signal.swap(entry->_waitForLoading);
            entry->_state = CachedAssetState::None;
            // The caller's reference; the state is None, so nothing is cached or freed.
            if (entry->_refs > 0)
                --entry->_refs;
        }
        if (signal)
            signal->TrySetException(failure);
        std::rethrow_exception(failure);
    }
}

Task<std::shared_ptr<Asset>> AssetManager::LoadFromBundleEntryAsync(const AssetTypeInfo* typeInfo,
                                                                    std::shared_ptr<IBundleEntry> entry)
{
    // An entry that is itself a bundle has to be opened before the loader runs, unless it is open
    // already.
    if (AssetTypeExtensions::IsBundle(entry->AssetType()) && !entry->Bundle())
    {
        auto open = entry->LoadBundleAsync(AsyncContext::Current());
        co_await open;
    }
    if (!typeInfo->LoadFromBundle)
        throw AssetLoadException(entry->AssetType(), entry->Name());
    auto load = typeInfo->LoadFromBundle(entry);
    co_return co_await load;
}

Task<std::shared_ptr<Asset>> AssetManager::LoadAssetAsync(std::shared_ptr<IBundleEntry> bundleEntry)
{
    if (!bundleEntry)
        throw ArgumentNullException("bundleEntry");
    // Stands outside the try block, so a type number without a slot is raised as it is and not
    // wrapped in a load exception.
    const AssetTypeInfo* typeInfo = TypeSlot(bundleEntry->AssetType());

    std::shared_ptr<Asset> asset;
    std::exception_ptr failure;
    bool cancelled = false;
    try
    {
        if (!typeInfo)
            throw NullReferenceException("No asset class is registered for type '" +
                                         AssetTypeExtensions::ToString(bundleEntry->AssetType()) + "'.");
        auto entry = GetOrCreateCachedAsset(*typeInfo, bundleEntry->Id(), bundleEntry);
        // The captures are copied into the coroutine's parameters on each call, so a running load
        // does not depend on this lambda staying alive.
        LoadAssetDelegate load = [typeInfo, bundleEntry]
        { return LoadFromBundleEntryAsync(typeInfo, bundleEntry); };
        auto task = LoadCachedAssetAsync(entry, load);
        asset = co_await task;
    }
    catch (const AsyncCancelException&)
    {
        // Cancellation is kept apart so that callers see it as such; every other failure is
        // wrapped, with the original as its inner exception.
        failure = std::current_exception();
        cancelled = true;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (cancelled)
        std::rethrow_exception(failure);
    if (failure)
        throw AssetLoadException(bundleEntry->AssetType(), bundleEntry->Id().ToString(), failure);
    co_return asset;
}

Task<std::shared_ptr<Asset>> AssetManager::LoadAssetAsync(ObjectId assetId)
{
    if (assetId.IsEmpty())
        throw AssetNotFoundException(typeid(Asset), assetId.ToString());
    // A loaded or cached asset is returned with a new reference and without searching the bundles.
    if (auto asset = TryGetAsset(assetId))
        co_return asset;
    auto bundles = Bundles();
    for (auto& bundle : bundles)
    {
        // The first bundle in the order added that knows the id supplies the asset, and later ones
        // are not asked.
        if (auto entry = bundle->TryGetEntry(assetId))
        {
            auto load = LoadAssetAsync(entry);
            co_return co_await load;
        }
    }
    throw AssetNotFoundException(typeid(Asset), assetId.ToString());
}

namespace
{
// The URL is a value parameter, so it lives in the coroutine's frame for as long as the loader may
// use it.
Task<std::shared_ptr<Asset>> LoadThroughUrlLoader(LoadFromUrlDelegate loader, std::string url)
{
    if (!loader)
        throw NullReferenceException("The asset class has no loader from a URL.");
    auto load = loader(url);
    co_return co_await load;
}
} // namespace

Task<std::shared_ptr<Asset>> AssetManager::LoadAssetOfClassAsync(const std::type_info& assetClass,
                                                                 std::string url, LoadAssetDelegate loadAsset)
{
    // The address can outlive this call, since objects named by typeid exist until the program
    // ends.
    return LoadUrlAssetAsync(&assetClass, std::move(url), std::move(loadAsset));
}

Task<std::shared_ptr<Asset>> AssetManager::LoadUrlAssetAsync(const std::type_info* assetClass,
                                                             std::string url, LoadAssetDelegate loadAsset)
{
    const AssetTypeInfo& typeInfo = TypeInfoOf(*assetClass);
    auto entry = GetOrCreateCachedAsset(typeInfo, GetObjectId(typeInfo.AssetType, url), nullptr);
    // A loader passed in takes the place of the class's own, but it runs only if this call claims
    // the entry; for a loaded one it is not called. Failures are raised here without wrapping.
    if (!loadAsset)
    {
        LoadFromUrlDelegate loader = typeInfo.LoadFromUrl;
        loadAsset = [loader, url] { return LoadThroughUrlLoader(loader, url); };
    }
    auto load = LoadCachedAssetAsync(entry, loadAsset);
    co_return co_await load;
}

Task<std::vector<std::shared_ptr<Asset>>>
AssetManager::LoadAssetsOfClassAsync(const std::type_info& assetClass,
                                     std::function<bool(const Asset&)> isInstance)
{
    return LoadAllOfClassAsync(&assetClass, std::move(isInstance));
}

Task<std::vector<std::shared_ptr<Asset>>>
AssetManager::LoadAllOfClassAsync(const std::type_info* requested,
                                  std::function<bool(const Asset&)> isInstance)
{
    std::vector<std::shared_ptr<Asset>> assets;
    const AssetTypeInfo* typeInfo = FindTypeInfo(*requested);
    // An unregistered class gives an empty list here, whereas loading one by URL throws.
    if (!typeInfo)
        co_return assets;
    std::exception_ptr failure;
    try
    {
        auto bundles = Bundles();
        for (auto& bundle : bundles)
        {
            auto entries = bundle->Entries();
            for (auto& entry : entries)
            {
                // Entries are chosen by asset type, and the exact class is checked only once the
                // asset is loaded. They load one after another, so the result follows bundle and
                // entry order.
                if (entry->AssetType() != typeInfo->AssetType)
                    continue;
                auto load = LoadAssetAsync(entry);
                std::shared_ptr<Asset> asset = co_await load;
                if (!isInstance(*asset))
                {
                    // This asset is not in the list yet, so its reference is given back here; the
                    // cleanup below covers only those already added.
                    asset->Dispose();
                    throw AssetNotFoundException(*requested, entry->Id().ToString());
                }
                assets.push_back(std::move(asset));
            }
        }
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // The references of the assets loaded so far are given back.
        for (auto& asset : assets)
            asset->Dispose();
        std::rethrow_exception(failure);
    }
    co_return assets;
}

std::shared_ptr<Asset> AssetManager::AddAsset(std::shared_ptr<Asset> asset, std::string url)
{
    if (!asset)
        throw ArgumentNullException("asset");
    // The record is looked up by the object's real class, not by the base class of the pointer.
    const AssetTypeInfo* typeInfo = FindTypeInfo(typeid(*asset));
    if (!typeInfo)
        throw AssetNotFoundException(typeid(*asset), url);
    auto entry = GetOrCreateCachedAsset(*typeInfo, GetObjectId(typeInfo->AssetType, url), nullptr);
    std::shared_ptr<Asset> replaced;
    {
        std::lock_guard lock(entry->_lock);
        if (entry->_state == CachedAssetState::Cached)
        {
            // A cached asset that nobody holds is replaced: it leaves the cache and is freed.
            {
                std::lock_guard registryLock(_registryLock);
                MoveFromCacheLocked(*entry);
            }
            // Adding the very asset that is already cached must not free it, so only a different
            // one is marked as replaced.
            if (entry->_asset != asset)
                replaced = entry->_asset;
        }
        // No reference is counted for the caller: the entry's count stays as it was.
        asset->_cachedAsset = entry;
        entry->_asset = asset;
        entry->_state = CachedAssetState::Loaded;
    }
    if (replaced)
        replaced->DisposeInternal();
    return asset;
}

// ---------------------------------------------------------------------------
// Bundles

void AssetManager::RegisterBundleLoader(std::string pattern, BundleLoaderDelegate loader)
{
    auto regex = std::make_shared<Regex>(std::move(pattern));
    std::lock_guard lock(_bundlesLock);
    _bundleLoaders.push_back(BundleLoader{std::move(regex), std::move(loader)});
}

std::vector<std::shared_ptr<Bundle>> AssetManager::Bundles() const
{
    // Callers get a copy, so they can loop and await without the lock, and a bundle removed
    // meanwhile stays alive for them.
    std::lock_guard lock(_bundlesLock);
    return _bundles;
}

void AssetManager::AddBundle(std::shared_ptr<Bundle> bundle)
{
    std::lock_guard lock(_bundlesLock);
    _bundles.push_back(std::move(bundle));
}

void AssetManager::UnloadBundle(std::shared_ptr<Bundle> bundle)
{
    if (!bundle)
        return;
    {
        std::lock_guard lock(_bundlesLock);
        auto it = std::find(_bundles.begin(), _bundles.end(), bundle);
        if (it != _bundles.end())
            _bundles.erase(it);
    }
    // Disposed after the lock is left, and also when the bundle was not in the list.
    bundle->Dispose();
}

Task<std::shared_ptr<Bundle>> AssetManager::LoadBundleAsync(std::string url)
{
    auto bundles = Bundles();
    for (auto& bundle : bundles)
        if (bundle && bundle->Url() == url)
            co_return bundle;

    BundleLoaderDelegate loader;
    {
        std::lock_guard lock(_bundlesLock);
        // Searched from the back, so of two matching patterns the one registered later wins. The
        // loader is copied out and called after the lock is left.
        for (auto it = _bundleLoaders.rbegin(); it != _bundleLoaders.rend(); ++it)
        {
            if (it->Loader && it->Pattern->IsMatch(url))
            {
                loader = it->Loader;
                break;
            }
        }
    }
    if (!loader)
        throw AssetNotFoundException(url);
    auto open = loader(AsyncContext::Current(), url);
    std::shared_ptr<Bundle> bundle = co_await open;
    // The check comes before the bundle is listed, so a loader that returns nothing leaves no null
    // in the list.
    if (!bundle)
        throw InvalidOperationException("The bundle loader for '" + url + "' gave no bundle.");
    AddBundle(bundle);
    co_return bundle;
}

} // namespace Zenvar::Assets
