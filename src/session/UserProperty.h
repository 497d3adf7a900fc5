/*
 * Names the parts of a user as single bits, so that one update can report several changes in one
 * value through the two operators below.
 */
#pragma once

#include <cstdint>

namespace Zenvar
{

// Which properties of a user an update changed (flags).
enum class UserProperty : uint32_t
{
    None = 0,
    Name = 1,
    Gender = 2,
    LastActive = 4,
    Outfit = 8,
    Speaker = 16,
    Muted = 32,
    Spectator = 64,
    Moderator = 128,
    HideStatus = 256,
    Blocked = 512,
    Badge = 1024,
    CrewRank = 2048,
    Crew = 4096,
    Deafen = 8192,
    // Sets the low 31 bits, including those that have no name yet.
    All = 0x7FFFFFFF,
};

constexpr UserProperty operator|(UserProperty a, UserProperty b)
{
    // Name | Crew gives 1 | 4096 = 4097.
    return static_cast<UserProperty>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr UserProperty& operator|=(UserProperty& a, UserProperty b)
{
    return a = a | b;
}

} // namespace Zenvar
