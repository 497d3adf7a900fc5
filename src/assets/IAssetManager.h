#pragma once

#include "assets/Asset.h"
#include "assets/AssetDelegates.h"
#include "assets/AssetNotFoundException.h"
#include "assets/AssetType.h"
#include "assets/IBundleEntry.h"
#include "core/ClassInfo.h"
#include "core/ObjectId.h"
#include "platform/base/Exceptions.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Zenvar::Assets
{

class Bundle;

// The asset manager as other modules reach it. Every asset a caller receives from a
// load or a successful TryGetAsset carries one reference, given back with Dispose.
// The typed forms check the class of what they get: an asset of another class has
// its reference given back before the call fails.
class IAssetManager
{
public:
    virtual ~IAssetManager() = default;

    // Lookups: the loaded asset with a reference added, or none.
    virtual std::shared_ptr<Asset> TryGetAsset(const std::shared_ptr<IBundleEntry>& bundleEntry) = 0;
    virtual std::shared_ptr<Asset> TryGetAsset(const ObjectId& id) = 0;
    // By the URL id of TAsset's class; an unregistered class is AssetNotFoundException.
    template <class TAsset> std::shared_ptr<TAsset> TryGetAsset(const std::string& url)
    {
        return Narrow<TAsset>(TryGetAssetOfClass(typeid(TAsset), url));
    }
    template <class TAsset> std::shared_ptr<TAsset> TryGetAsset(const ObjectId& id)
    {
        return Narrow<TAsset>(TryGetAsset(id));
    }

    // Appends a loader for URLs in which the regular expression finds a match.
    virtual void RegisterBundleLoader(std::string pattern, BundleLoaderDelegate loader) = 0;
    virtual Task<std::shared_ptr<Bundle>> LoadBundleAsync(std::string url) = 0;
    virtual void UnloadBundle(std::shared_ptr<Bundle> bundle) = 0;
    virtual void AddBundle(std::shared_ptr<Bundle> bundle) = 0;

    virtual Task<std::shared_ptr<Asset>> LoadAssetAsync(std::shared_ptr<IBundleEntry> bundleEntry) = 0;
    template <class TAsset>
    Task<std::shared_ptr<TAsset>> LoadAssetAsync(std::shared_ptr<IBundleEntry> bundleEntry)
    {
        std::string id = bundleEntry ? bundleEntry->Id().ToString() : std::string();
        return RequireClassAsync<TAsset>(LoadAssetAsync(std::move(bundleEntry)), std::move(id));
    }
    virtual Task<std::shared_ptr<Asset>> LoadAssetAsync(ObjectId assetId) = 0;
    template <class TAsset> Task<std::shared_ptr<TAsset>> LoadAssetAsync(ObjectId assetId)
    {
        return RequireClassAsync<TAsset>(LoadAssetAsync(assetId), assetId.ToString());
    }
    // Through the class's URL loader, or through the caller's delegate when given.
    template <class TAsset> Task<std::shared_ptr<TAsset>> LoadAssetAsync(std::string url)
    {
        return CastAsync<TAsset>(LoadAssetOfClassAsync(typeid(TAsset), std::move(url), {}));
    }
    template <class TAsset>
    Task<std::shared_ptr<TAsset>> LoadAssetAsync(std::string url, LoadAssetDelegate loadAsset)
    {
        return CastAsync<TAsset>(LoadAssetOfClassAsync(typeid(TAsset), std::move(url), std::move(loadAsset)));
    }
    // Every entry of TAsset's type in the open bundles, loaded one after another.
    template <class TAsset> Task<std::vector<std::shared_ptr<TAsset>>> LoadAssetsAsync()
    {
        return CastAllAsync<TAsset>(
            LoadAssetsOfClassAsync(typeid(TAsset), [](const Asset& a) { return IsInstance<TAsset>(a); }));
    }

    // Registers an asset made elsewhere under the URL id of its class (no reference added).
    virtual std::shared_ptr<Asset> AddAsset(std::shared_ptr<Asset> asset, std::string url) = 0;
    // The registered type of exactly that class, else Unknown.
    virtual AssetType GetAssetType(const std::type_info& assetClass) const = 0;
    virtual void DisposeCache() = 0;

    virtual int32_t CacheSize() const = 0;
    virtual void SetCacheSize(int32_t size) = 0;
    virtual int32_t MaxCachedAssetSize() const = 0;
    virtual void SetMaxCachedAssetSize(int32_t size) = 0;

    // The untyped forms behind the templates.
    virtual std::shared_ptr<Asset> TryGetAssetOfClass(const std::type_info& assetClass,
                                                      const std::string& url) = 0;
    virtual Task<std::shared_ptr<Asset>>
    LoadAssetOfClassAsync(const std::type_info& assetClass, std::string url, LoadAssetDelegate loadAsset) = 0;
    // Fails on the first entry that fails or gives an asset `isInstance` refuses;
    // the references of the assets loaded before are given back.
    virtual Task<std::vector<std::shared_ptr<Asset>>>
    LoadAssetsOfClassAsync(const std::type_info& assetClass,
                           std::function<bool(const Asset&)> isInstance) = 0;

private:
    template <class TAsset> static bool IsInstance(const Asset& asset)
    {
        return dynamic_cast<const TAsset*>(&asset) != nullptr;
    }

    template <class TAsset> static std::shared_ptr<TAsset> Narrow(std::shared_ptr<Asset> asset)
    {
        auto typed = std::dynamic_pointer_cast<TAsset>(asset);
        if (asset && !typed)
            asset->Dispose();
        return typed;
    }

    template <class TAsset>
    static Task<std::shared_ptr<TAsset>> RequireClassAsync(Task<std::shared_ptr<Asset>> load, std::string id)
    {
        std::shared_ptr<Asset> asset = co_await load;
        auto typed = std::dynamic_pointer_cast<TAsset>(asset);
        if (!typed)
        {
            if (asset)
                asset->Dispose();
            throw AssetNotFoundException(typeid(TAsset), id);
        }
        co_return typed;
    }

    template <class TAsset> static Task<std::shared_ptr<TAsset>> CastAsync(Task<std::shared_ptr<Asset>> load)
    {
        std::shared_ptr<Asset> asset = co_await load;
        auto typed = std::dynamic_pointer_cast<TAsset>(asset);
        if (!typed)
        {
            std::string from = asset ? ClassInfo::ShortName(typeid(*asset)) : std::string("null");
            if (asset)
                asset->Dispose();
            throw InvalidCastException("Unable to cast object of type '" + from + "' to type '" +
                                       ClassInfo::ShortName(typeid(TAsset)) + "'.");
        }
        co_return typed;
    }

    template <class TAsset>
    static Task<std::vector<std::shared_ptr<TAsset>>>
    CastAllAsync(Task<std::vector<std::shared_ptr<Asset>>> load)
    {
        std::vector<std::shared_ptr<Asset>> assets = co_await load;
        std::vector<std::shared_ptr<TAsset>> typed;
        typed.reserve(assets.size());
        for (auto& asset : assets)
            typed.push_back(std::static_pointer_cast<TAsset>(asset));
        co_return typed;
    }
};

} // namespace Zenvar::Assets
