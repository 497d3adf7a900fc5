/*
 * Reads a tag's bit number from its JSON entry and turns it into a mask. Loading does no range
 * check of its own; BitOf checks the number when the bit is computed, so a bad one surfaces as an
 * error from Mask.
 */
#include "assets/world/Tag.h"

#include "assets/AssetTypeRegistry.h"
#include "assets/IBundleEntryExtensions.h"
#include "core/JsonExtensions.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::VirtualWorld
{

uint64_t Tag::BitOf(int32_t index)
{
    // A shift by a negative or too large count is undefined: such an index has no bit.
    if (index < 0 || index >= BitCount)
        throw IndexOutOfRangeException();
    // The 1 must be 64 bits wide: a 32-bit one could not be shifted to bit 40, for example.
    return uint64_t{1} << index;
}

uint64_t Tag::Mask() const
{
    return BitOf(_value);
}

std::string Tag::TagName() const
{
    std::string name = Name();
    auto slash = name.find_last_of("/\\");
    // Both separators count: world/tags\red gives red, and a name without either is returned
    // whole.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void Tag::LoadFromBundle(const Assets::IBundleEntry& entry)
{
    auto json = Assets::IBundleEntryExtensions::ParseJson(entry);
    _value = JsonExtensions::GetValue<int32_t>(json, "value", 0);
}

Task<std::shared_ptr<Assets::Asset>> Tag::LoadAsync(std::shared_ptr<Assets::IBundleEntry> entry)
{
    auto tag = std::make_shared<Tag>();
    tag->LoadFromBundle(*entry);
    co_return tag;
}

Task<> Tag::ReloadAsync(AsyncContext)
{
    // Without a bundle entry the old number stays.
    if (auto entry = BundleEntry())
        LoadFromBundle(*entry);
    co_return;
}

void Tag::RegisterAssetClass()
{
    Assets::AssetTypeRegistry::Register<Tag>(Assets::AssetAttribute{Assets::AssetType::Tag, true}, {},
                                             &Tag::LoadAsync);
}

} // namespace Zenvar::VirtualWorld
