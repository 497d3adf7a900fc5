/*
 * Turns an asset type into the name of its enumerator with one switch, and falls back to the
 * number for a value that has none.
 */
#include "assets/AssetType.h"

namespace Zenvar::Assets
{

std::string AssetTypeExtensions::ToString(AssetType type)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // added without a name here.
    switch (type)
    {
    case AssetType::Unknown:
        return "Unknown";
    case AssetType::World:
        return "World";
    case AssetType::Room:
        return "Room";
    case AssetType::Prefab:
        return "Prefab";
    case AssetType::Image:
        return "Image";
    case AssetType::Audio:
        return "Audio";
    case AssetType::Mesh:
        return "Mesh";
    case AssetType::Script:
        return "Script";
    case AssetType::Json:
        return "Json";
    case AssetType::Clothing:
        return "Clothing";
    case AssetType::CharacterAnimation:
        return "CharacterAnimation";
    case AssetType::Skeleton:
        return "Skeleton";
    case AssetType::Material:
        return "Material";
    case AssetType::Collectible:
        return "Collectible";
    case AssetType::Tag:
        return "Tag";
    case AssetType::LocalEvent:
        return "LocalEvent";
    case AssetType::RemoteEvent:
        return "RemoteEvent";
    case AssetType::Animation:
        return "Animation";
    case AssetType::Emote:
        return "Emote";
    case AssetType::VFX:
        return "VFX";
    case AssetType::Character:
        return "Character";
    case AssetType::Furniture:
        return "Furniture";
    case AssetType::WorldManifest:
        return "WorldManifest";
    case AssetType::Folder:
        return "Folder";
    }
    // Reached by a byte outside the enumerators: 20 gives "20". The cast is needed because an enum
    // class does not convert to a number by itself.
    return std::to_string(static_cast<unsigned>(type));
}

} // namespace Zenvar::Assets
