#pragma once

#include "assets/Asset.h"

#include <memory>

namespace Zenvar::Assets
{

struct AssetExtensions
{
    // The same asset with one more reference; none for no asset or a disposed one.
    // The check and the reference are taken in one step.
    template <class TAsset> static std::shared_ptr<TAsset> Get(const std::shared_ptr<TAsset>& asset)
    {
        if (!asset || !asset->TryAddRef())
            return nullptr;
        return asset;
    }
};

} // namespace Zenvar::Assets
