#pragma once

#include "assets/AssetAttribute.h"
#include "assets/AssetDelegates.h"
#include "assets/AssetType.h"

#include <string>
#include <typeindex>

namespace Zenvar::Assets
{

// One registered asset class: its type, attributes and loaders (either may be empty).
struct AssetTypeInfo
{
    Assets::AssetType AssetType = Assets::AssetType::Unknown;
    std::type_index Type;
    // The class's own name, as errors write it.
    std::string ClassName;
    AssetAttribute Attributes;
    LoadFromUrlDelegate LoadFromUrl;
    LoadFromBundleDelegate LoadFromBundle;
};

} // namespace Zenvar::Assets
