#pragma once

#include "assets/IScriptUserData.h"
#include "assets/LazyUserData.h"
#include "core/AsyncContext.h"
#include "core/ObjectId.h"
#include "platform/tasks/Task.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Zenvar::Assets
{

class AssetManager;
class Bundle;
class CachedAsset;
class IBundleEntry;

// The base of every loadable asset. Its references are counted on its registry
// entry: every asset a caller receives from a load or lookup carries one, given
// back with Dispose. Resources are freed in OnDispose, on the main thread.
// Assets are always held by std::shared_ptr.
class Asset : public IScriptUserData, public std::enable_shared_from_this<Asset>
{
public:
    Asset() = default;
    ~Asset() override = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // Gives back one reference; without a registry entry the asset is freed at once.
    virtual void Dispose();
    // One more reference. Without a registry entry it is an argument-null error; on
    // an asset that its entry no longer holds (already freed) it does nothing.
    void AddRef();
    // Adds a reference only while the asset is alive (not IsDisposed), in one step
    // with that check; false otherwise.
    bool TryAddRef();

    int32_t Refs() const;
    uint32_t Iteration() const;
    // True without an entry, once the entry no longer holds this asset, or while it
    // has no references and is not cached.
    bool IsDisposed() const;
    std::shared_ptr<IBundleEntry> BundleEntry() const;
    ObjectId Id() const;
    // The bundle entry's name, or empty.
    std::string Name() const;

    // 0 keeps the asset out of the cache.
    int32_t EstimatedSizeInBytes() const { return _estimatedSizeInBytes.load(std::memory_order_relaxed); }
    void SetEstimatedSizeInBytes(int32_t size)
    {
        _estimatedSizeInBytes.store(size, std::memory_order_relaxed);
    }
    bool IsModified() const { return _isModified.load(std::memory_order_relaxed); }
    void SetIsModified(bool modified) { _isModified.store(modified, std::memory_order_relaxed); }
    std::string Url() const;
    void SetUrl(std::string url);
    std::shared_ptr<Assets::Bundle> Bundle() const;
    void SetBundle(std::shared_ptr<Assets::Bundle> bundle);

    // The asset's script value, made on first use (none without room scripting).
    ScriptValue DynValue();

    // Script access: a string key goes to Index(script, name); any other key is an
    // index-type error. Assignments are refused; metamethods are not implemented.
    ScriptValue Index(IScript& script, const ScriptValue& key, bool isDirectIndexing) override;
    bool SetIndex(IScript& script, const ScriptValue& key, const ScriptValue& value,
                  bool isDirectIndexing) override;
    ScriptValue MetaIndex(IScript& script, const std::string& name) override;

    // Base: counts one more iteration and completes at once.
    virtual Task<> ReloadAsync(AsyncContext ctx);
    void IncrementIteration();

    // The registry entry, or none for an asset outside the registry.
    std::shared_ptr<CachedAsset> Entry() const { return _cachedAsset; }

protected:
    // Frees the asset's resources; runs once, on the main thread.
    virtual void OnDispose() {}
    // The base answers no name.
    virtual ScriptValue Index(IScript& script, const std::string& name);

private:
    friend class AssetManager;

    // Off the main thread, posts itself there; on it, OnDispose and clears Bundle and size.
    void DisposeInternal();
    void DisposeOnMainThread();

    // Set once, before the asset is handed to anyone.
    std::shared_ptr<CachedAsset> _cachedAsset;
    LazyUserData _userData;
    std::atomic<int32_t> _estimatedSizeInBytes{0};
    std::atomic<bool> _isModified{false};
    mutable std::mutex _lock;
    std::string _url;
    std::shared_ptr<Assets::Bundle> _bundle;
};

} // namespace Zenvar::Assets
