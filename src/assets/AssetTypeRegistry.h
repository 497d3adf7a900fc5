#pragma once

#include "assets/AssetTypeInfo.h"

#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Zenvar::Assets
{

class Asset;

// The process-wide list of asset classes, in registration order. The subsystems
// that define asset classes register them at start-up, before the asset manager
// loads; the manager builds its type tables from this list when it loads.
// Registrations are never removed, so the records stay valid for the whole run.
class AssetTypeRegistry
{
public:
    // A class registered before keeps its first registration (which is returned).
    template <class TAsset>
    static const AssetTypeInfo& Register(AssetAttribute attributes, LoadFromUrlDelegate loadFromUrl = {},
                                         LoadFromBundleDelegate loadFromBundle = {})
    {
        static_assert(std::is_base_of_v<Asset, TAsset>, "asset classes derive from Asset");
        return Add(typeid(TAsset), attributes, std::move(loadFromUrl), std::move(loadFromBundle));
    }

    static std::vector<const AssetTypeInfo*> Registered();

private:
    static const AssetTypeInfo& Add(const std::type_info& type, AssetAttribute attributes,
                                    LoadFromUrlDelegate loadFromUrl, LoadFromBundleDelegate loadFromBundle);
};

} // namespace Zenvar::Assets
