#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Zenvar::Protocol
{

// The rotations and lists of the 3D-room service. Rotations travel as Euler angles in degrees
// (x, then y, then z, applied z first as the engine composes them), with y up and z forward.
class Room3DRules
{
public:
    struct Vector
    {
        float X;
        float Y;
        float Z;
    };

    // The angles of the rotation that looks along `facing` with the world's up axis as up, each
    // brought into 0 to 360. A zero direction gives no rotation.
    static Vector FacingToEulerDegrees(Vector facing);

    // The direction the forward axis points to after the rotation given by `eulerDegrees`.
    static Vector EulerDegreesToFacing(Vector eulerDegrees);

    // The world list asks for page 0, then the next page while an answer says there is more.
    static std::optional<int> NextWorldsPage(int page, bool hasMore);

    // The room asset of a world: `assetId` when the bundle lists it among its rooms or has no room
    // entry at all, otherwise the bundle's first room entry.
    static std::string RoomAssetOf(std::string_view assetId, std::span<const std::string> roomEntryIds);
};

} // namespace Zenvar::Protocol
