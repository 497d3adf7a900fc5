#pragma once

#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <functional>
#include <memory>
#include <string>

namespace Zenvar::Assets
{

class Asset;
class Bundle;
class IBundleEntry;

// One bound load of one asset.
using LoadAssetDelegate = std::function<Task<std::shared_ptr<Asset>>()>;
// A class's loader from a URL.
using LoadFromUrlDelegate = std::function<Task<std::shared_ptr<Asset>>(std::string url)>;
// A class's loader from a bundle entry.
using LoadFromBundleDelegate =
    std::function<Task<std::shared_ptr<Asset>>(std::shared_ptr<IBundleEntry> entry)>;
// Opens the bundle at a URL.
using BundleLoaderDelegate = std::function<Task<std::shared_ptr<Bundle>>(AsyncContext ctx, std::string url)>;

} // namespace Zenvar::Assets
