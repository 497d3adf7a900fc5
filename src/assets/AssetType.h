#pragma once

#include <cstdint>
#include <string>

namespace Zenvar::Assets
{

// The kind of an asset. Stored in archive and binary-asset files and part of URL
// asset ids, so the numbers never change.
enum class AssetType : uint8_t
{
    Unknown = 0,
    World = 1,
    Room = 2,
    Prefab = 3,
    Image = 4,
    Audio = 5,
    Mesh = 6,
    Script = 7,
    Json = 8,
    Clothing = 9,
    CharacterAnimation = 10,
    Skeleton = 11,
    Material = 12,
    Collectible = 13,
    Tag = 14,
    LocalEvent = 15,
    RemoteEvent = 16,
    Animation = 17,
    Emote = 18,
    VFX = 19,
    Character = 252,
    Furniture = 253,
    WorldManifest = 254,
    Folder = 255,
};

struct AssetTypeExtensions
{
    // World, Room and Prefab entries stand for a bundle of their own.
    static constexpr bool IsBundle(AssetType type)
    {
        return type == AssetType::World || type == AssetType::Room || type == AssetType::Prefab;
    }

    // The enumerator's name; a value without a name is written as its number.
    static std::string ToString(AssetType type);
};

} // namespace Zenvar::Assets
