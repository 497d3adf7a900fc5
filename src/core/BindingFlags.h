/*
 * Defines combinable lookup flags, one bit each, with the operators that a scoped enum does not
 * provide by itself.
 */
#pragma once

#include <cstdint>

namespace Zenvar
{

// Which members a by-name member lookup may see.
enum class BindingFlags : uint32_t
{
    Default = 0,
    Instance = 4,
    Static = 8,
    Public = 16,
    NonPublic = 32,
};

constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr BindingFlags operator&(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

constexpr bool HasFlag(BindingFlags flags, BindingFlags flag)
{
    // Requires every bit of flag: Instance | Public is 20, and 20 & 8 is 0, so Static is absent.
    // Default is zero and therefore always matches.
    return (flags & flag) == flag;
}

} // namespace Zenvar
