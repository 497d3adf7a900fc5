/*
 * Keeps the records of asset classes in one list behind one lock: adding searches it by C++ type
 * before appending, and readers get a snapshot of pointers to the records.
 */
#include "assets/AssetTypeRegistry.h"

#include "core/ClassInfo.h"

#include <memory>
#include <mutex>

namespace Zenvar::Assets
{

namespace
{
std::mutex s_lock;
// Each record has its own allocation, so growing the vector moves only the pointers, and
// references already handed out stay valid.
std::vector<std::unique_ptr<AssetTypeInfo>> s_registered;
} // namespace

std::vector<const AssetTypeInfo*> AssetTypeRegistry::Registered()
{
    std::lock_guard lock(s_lock);
    std::vector<const AssetTypeInfo*> result;
    result.reserve(s_registered.size());
    for (auto& info : s_registered)
        result.push_back(info.get());
    return result;
}

const AssetTypeInfo& AssetTypeRegistry::Add(const std::type_info& type, AssetAttribute attributes,
                                            LoadFromUrlDelegate loadFromUrl,
                                            LoadFromBundleDelegate loadFromBundle)
{
    std::lock_guard lock(s_lock);
    // Search and append share one lock, so two threads adding one type cannot both append.
    for (auto& info : s_registered)
        if (info->Type == std::type_index(type))
            return *info;
    auto info = std::make_unique<AssetTypeInfo>(
        AssetTypeInfo{attributes.AssetType, std::type_index(type), ClassInfo::ShortName(type), attributes,
                      std::move(loadFromUrl), std::move(loadFromBundle)});
    s_registered.push_back(std::move(info));
    return *s_registered.back();
}

} // namespace Zenvar::Assets
