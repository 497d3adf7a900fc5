/*
 * Implements the part of an asset that works through its registry entry. References, iteration and
 * cache state live on that entry and are read under the entry's lock, while the URL and bundle are
 * the asset's own and use its own lock. Dispose hands a reference back to AssetManager, or frees
 * the asset directly when it has no entry. Freeing is moved to the main thread.
 */
#include "assets/Asset.h"

#include "assets/AssetManager.h"
#include "assets/CachedAsset.h"
#include "assets/IBundleEntry.h"
#include "assets/ScriptRuntimeException.h"
#include "core/Async.h"
#include "platform/engine/Debug.h"

namespace Zenvar::Assets
{

void Asset::Dispose()
{
    if (!_cachedAsset)
    {
        DisposeInternal();
        return;
    }
    AssetManager::Release(AssetManager::Instance(), *_cachedAsset, this);
}

void Asset::AddRef()
{
    if (!_cachedAsset)
        throw ArgumentNullException("cachedAsset");
    AssetManager::AddRefFor(AssetManager::Instance(), *_cachedAsset, this);
}

bool Asset::TryAddRef()
{
    return _cachedAsset && AssetManager::TryAddRefFor(AssetManager::Instance(), *_cachedAsset, this);
}

int32_t Asset::Refs() const
{
    if (!_cachedAsset)
        return 0;
    std::lock_guard lock(_cachedAsset->_lock);
    // The entry may have let go of this asset or hold another, and its count then says nothing
    // about this one, so the answer is 0.
    return _cachedAsset->_asset.get() == this ? _cachedAsset->_refs : 0;
}

uint32_t Asset::Iteration() const
{
    return _cachedAsset ? _cachedAsset->Iteration() : 0;
}

bool Asset::IsDisposed() const
{
    if (!_cachedAsset)
        return true;
    std::lock_guard lock(_cachedAsset->_lock);
    if (_cachedAsset->_asset.get() != this)
        return true;
    // Zero references alone do not mean disposed: an asset resting in the cache has none and can
    // still be handed out again.
    return _cachedAsset->_refs <= 0 && _cachedAsset->_state != CachedAssetState::Cached;
}

std::shared_ptr<IBundleEntry> Asset::BundleEntry() const
{
    return _cachedAsset ? _cachedAsset->BundleEntry() : nullptr;
}

ObjectId Asset::Id() const
{
    return _cachedAsset ? _cachedAsset->Id() : ObjectId();
}

std::string Asset::Name() const
{
    auto entry = BundleEntry();
    return entry ? entry->Name() : std::string();
}

std::string Asset::Url() const
{
    std::lock_guard lock(_lock);
    return _url;
}

void Asset::SetUrl(std::string url)
{
    std::lock_guard lock(_lock);
    _url = std::move(url);
}

std::shared_ptr<Bundle> Asset::Bundle() const
{
    std::lock_guard lock(_lock);
    return _bundle;
}

void Asset::SetBundle(std::shared_ptr<Assets::Bundle> bundle)
{
    std::lock_guard lock(_lock);
    _bundle = std::move(bundle);
}

ScriptValue Asset::DynValue()
{
    return _userData.GetValue(weak_from_this().lock());
}

ScriptValue Asset::Index(IScript& script, const ScriptValue& key, bool)
{
    // A missing key and a key without a string both end in the index-type error; the missing one
    // is reported as "nil".
    std::optional<std::string> name = key ? key->String() : std::nullopt;
    if (!name)
        throw ScriptRuntimeException::IndexType(key ? key->TypeName() : std::string("nil"));
    return Index(script, *name);
}

ScriptValue Asset::Index(IScript&, const std::string& name)
{
    // Reached when a derived class has not answered the name, so an unknown member raises a script
    // error instead of reading as nil.
    throw ScriptRuntimeException::IndexNotFound(name);
}

bool Asset::SetIndex(IScript&, const ScriptValue&, const ScriptValue&, bool)
{
    return false;
}

ScriptValue Asset::MetaIndex(IScript&, const std::string&)
{
    throw NotImplementedException();
}

Task<> Asset::ReloadAsync(AsyncContext)
{
    IncrementIteration();
    co_return;
}

void Asset::IncrementIteration()
{
    if (!_cachedAsset)
        return;
    std::lock_guard lock(_cachedAsset->_lock);
    // The counter belongs to the shared entry, so it is raised under the entry's lock rather than
    // the asset's.
    ++_cachedAsset->_iteration;
}

void Asset::DisposeInternal()
{
    if (!Async::IsMainThread())
    {
        // Posted with a strong reference: the entry has already let go of the asset.
        if (auto self = weak_from_this().lock())
        {
            Async::RunOnMainThread([self] { self->DisposeOnMainThread(); });
            return;
        }
    }
    // Runs directly on the main thread, and also when no shared owner is left to keep the asset
    // alive for a posted call.
    DisposeOnMainThread();
}

void Asset::DisposeOnMainThread()
{
    try
    {
        OnDispose();
    }
    catch (...)
    {
        // A failing OnDispose is logged and not passed on, so the bundle reference and the size
        // below are still cleared.
        Engine::Debug::LogException(std::current_exception());
    }
    SetBundle(nullptr);
    SetEstimatedSizeInBytes(0);
}

} // namespace Zenvar::Assets
