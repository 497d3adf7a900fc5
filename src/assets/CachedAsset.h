#pragma once

#include "assets/AssetType.h"
#include "assets/CachedAssetState.h"
#include "core/ObjectId.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace Zenvar::Assets
{

class Asset;
class AssetManager;
class IBundleEntry;

// The registry entry of one asset id, shared by every holder of that asset.
// Its own lock guards the reference count, the state, the asset and the load
// signal; every change of the entry's state happens under it. The cache position
// is guarded by the manager's registry lock. Lock order: entry, then registry.
class CachedAsset : public std::enable_shared_from_this<CachedAsset>
{
public:
    CachedAsset(ObjectId id, Assets::AssetType assetType, std::shared_ptr<IBundleEntry> bundleEntry)
        : _id(id), _assetType(assetType), _bundleEntry(std::move(bundleEntry))
    {
    }
    CachedAsset(const CachedAsset&) = delete;
    CachedAsset& operator=(const CachedAsset&) = delete;

    const ObjectId& Id() const { return _id; }
    Assets::AssetType AssetType() const { return _assetType; }
    const std::shared_ptr<IBundleEntry>& BundleEntry() const { return _bundleEntry; }

    std::shared_ptr<Assets::Asset> Asset() const
    {
        std::lock_guard lock(_lock);
        return _asset;
    }
    CachedAssetState State() const
    {
        std::lock_guard lock(_lock);
        return _state;
    }
    int32_t Refs() const
    {
        std::lock_guard lock(_lock);
        return _refs;
    }
    uint32_t Iteration() const
    {
        std::lock_guard lock(_lock);
        return _iteration;
    }

private:
    friend class AssetManager;
    friend class Assets::Asset;

    const ObjectId _id;
    const Assets::AssetType _assetType;
    const std::shared_ptr<IBundleEntry> _bundleEntry;

    mutable std::mutex _lock;
    std::shared_ptr<Assets::Asset> _asset;
    CachedAssetState _state = CachedAssetState::None;
    uint32_t _iteration = 0;
    int32_t _refs = 0;
    std::optional<TaskCompletionSource<>> _waitForLoading;

    // Registry lock.
    bool _inCache = false;
    int32_t _cachedSize = 0;
    std::list<std::shared_ptr<CachedAsset>>::iterator _cachePosition;
};

} // namespace Zenvar::Assets
