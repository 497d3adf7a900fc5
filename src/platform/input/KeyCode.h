/*
 * Fixes the numeric key codes and the modifier bits, with operators to combine and test them.
 * Input uses a key's code as the index into a table of 512 slots, so a new code must stay below
 * that to get a slot of its own.
 */
#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// The keys the system binds or reads. Letters and digits keep their ASCII codes.
enum class KeyCode : int32_t
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    // The rest count up from the first, so Alpha9 is 57.
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    // Counts from the lower-case letter: A is 97 and Z is 122.
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    LeftCommand = 310,
    RightCommand = 309,
};

// Modifier keys held with a key event.
enum class EventModifiers : uint32_t
{
    // One bit each, so that sets combine: Shift with Alt is 5.
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
};

constexpr EventModifiers operator|(EventModifiers a, EventModifiers b)
{
    return static_cast<EventModifiers>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr EventModifiers operator&(EventModifiers a, EventModifiers b)
{
    return static_cast<EventModifiers>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// True when at least one of the asked bits is set; asking for None gives false.
constexpr bool HasModifier(EventModifiers set, EventModifiers flag)
{
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

} // namespace Zenvar::Engine
