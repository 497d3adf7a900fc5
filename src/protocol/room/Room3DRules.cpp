/*
 * Converts between facing directions and Euler angles, and settles paging and asset choice for 3D
 * worlds. The two conversions undo each other up to rounding, length and roll: a facing comes back
 * as a unit vector.
 */
#include "protocol/room/Room3DRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace Zenvar::Protocol
{

namespace
{
constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;

float Wrap360(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (wrapped < 0)
    {
        wrapped += 360.0;
    }
    // Keep -0 and values that round up to 360 at 0.
    if (wrapped >= 360.0 || wrapped == 0.0)
    {
        wrapped = 0.0;
    }
    return static_cast<float>(wrapped);
}
} // namespace

Room3DRules::Vector Room3DRules::FacingToEulerDegrees(Vector facing)
{
    double x = facing.X;
    double y = facing.Y;
    double z = facing.Z;
    double length = std::sqrt(x * x + y * y + z * z);
    // Rejects zero, infinite and NaN input before the division below.
    if (length == 0.0 || !std::isfinite(length))
    {
        return Vector{0, 0, 0};
    }
    double yaw = std::atan2(x, z) * DegreesPerRadian;
    // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. Looking up
    // is a negative pitch: (0, 1, 0) gives -90, wrapped to 270.
    double pitch = -std::asin(std::clamp(y / length, -1.0, 1.0)) * DegreesPerRadian;
    return Vector{Wrap360(pitch), Wrap360(yaw), 0};
}

Room3DRules::Vector Room3DRules::EulerDegreesToFacing(Vector eulerDegrees)
{
    double pitch = eulerDegrees.X / DegreesPerRadian;
    double yaw = eulerDegrees.Y / DegreesPerRadian;
    // Rolling about the forward axis leaves the forward direction where it is.
    return Vector{static_cast<float>(std::cos(pitch) * std::sin(yaw)), static_cast<float>(-std::sin(pitch)),
                  static_cast<float>(std::cos(pitch) * std::cos(yaw))};
}

std::optional<int> Room3DRules::NextWorldsPage(int page, bool hasMore)
{
    // Stopping at INT_MAX keeps page + 1 from overflowing.
    if (!hasMore || page == INT_MAX)
    {
        return std::nullopt;
    }
    return page + 1;
}

std::string Room3DRules::RoomAssetOf(std::string_view assetId, std::span<const std::string> roomEntryIds)
{
    // The empty test also guarantees that front() below has an element.
    if (roomEntryIds.empty() ||
        std::find(roomEntryIds.begin(), roomEntryIds.end(), assetId) != roomEntryIds.end())
    {
        return std::string(assetId);
    }
    return roomEntryIds.front();
}

} // namespace Zenvar::Protocol
