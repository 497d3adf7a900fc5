#pragma once

#include <cstdint>

namespace Zenvar::UIElements
{

// An element's states as style selectors see them; bit values are fixed because
// callers combine and store them.
enum class PseudoStates : uint32_t
{
    None = 0,
    Active = 1,
    Hover = 2,
    Checked = 8,
    Disabled = 32,
    Focus = 64,
    Root = 128,
};

constexpr PseudoStates operator|(PseudoStates a, PseudoStates b)
{
    return static_cast<PseudoStates>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr PseudoStates operator&(PseudoStates a, PseudoStates b)
{
    return static_cast<PseudoStates>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr PseudoStates operator~(PseudoStates a) { return static_cast<PseudoStates>(~static_cast<uint32_t>(a)); }
constexpr bool HasAny(PseudoStates set, PseudoStates bits) { return (set & bits) != PseudoStates::None; }

// Whether an element can be the target of a pointer.
enum class PickingMode : uint8_t
{
    Position,
    Ignore,
};

} // namespace Zenvar::UIElements
