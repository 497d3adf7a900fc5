#pragma once

#include "assets/AssetType.h"

namespace Zenvar::Assets
{

// What an asset class declares about itself.
struct AssetAttribute
{
    Assets::AssetType AssetType = Assets::AssetType::Unknown;
    // False: every load makes a private entry that is never shared or found by id.
    bool AllowCache = true;
};

} // namespace Zenvar::Assets
