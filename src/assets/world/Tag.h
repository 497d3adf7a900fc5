#pragma once

#include "assets/Asset.h"
#include "assets/IBundleEntry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zenvar::VirtualWorld
{

// A named bit that world objects carry in a 64-bit mask. A tag's bundle entry holds
// {"value": <bit number>}; its name is the last path component of its asset name.
class Tag final : public Assets::Asset
{
public:
    static constexpr int32_t BitCount = 64;

    // The bit number, 0 to 63 for a tag that can be stored.
    int32_t Value() const { return _value; }
    // The tag's bit: 1 shifted left by Value; a Value outside 0 to 63 is an index error.
    uint64_t Mask() const;
    // The last path component of the asset name, extension included.
    std::string TagName() const;

    // The class's bundle-entry loader: a new tag read from the entry.
    static Task<std::shared_ptr<Assets::Asset>> LoadAsync(std::shared_ptr<Assets::IBundleEntry> entry);
    // Reads "value" again from the tag's own bundle entry.
    Task<> ReloadAsync(AsyncContext ctx) override;

    // Registers the class (type Tag) with the asset classes.
    static void RegisterAssetClass();

    // 1 << index for a bit number; anything outside 0 to 63 is an index error.
    static uint64_t BitOf(int32_t index);

private:
    void LoadFromBundle(const Assets::IBundleEntry& entry);

    int32_t _value = 0;
};

} // namespace Zenvar::VirtualWorld
