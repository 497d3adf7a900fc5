/*
 * Lets a tween leave chosen components of a vector or color alone. The Apply overloads each name
 * their type's components in bit order and pass them to one shared template, which copies the
 * masked ones back from the current value.
 */
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <cstddef>
#include <cstdint>

namespace Kiv::Tweening::IgnoreBits
{

// For each set bit, the component of `current` replaces that of `value`:
// 1 x or red, 2 y or green, 4 z or blue, 8 w or alpha.
template <class T, size_t N>
T KeepComponents(T value, const T& current, uint32_t bits, float T::* const (&components)[N])
{
    // N comes from the length of the component list, so higher bits have no effect: bit 4 does
    // nothing to a Vector2. With bits = 5 a Vector3 keeps its current x and z and takes the new y.
    for (size_t i = 0; i < N; ++i)
        if (bits & (1u << i))
            value.*components[i] = current.*components[i];
    return value;
}

inline Zenvar::Engine::Vector2 Apply(Zenvar::Engine::Vector2 value, Zenvar::Engine::Vector2 current,
                                     uint32_t bits)
{
    using V = Zenvar::Engine::Vector2;
    // The position in this list decides the bit, so the order must stay x, y.
    return KeepComponents(value, current, bits, {&V::x, &V::y});
}

inline Zenvar::Engine::Vector3 Apply(Zenvar::Engine::Vector3 value, Zenvar::Engine::Vector3 current,
                                     uint32_t bits)
{
    using V = Zenvar::Engine::Vector3;
    return KeepComponents(value, current, bits, {&V::x, &V::y, &V::z});
}

inline Zenvar::Engine::Vector4 Apply(Zenvar::Engine::Vector4 value, Zenvar::Engine::Vector4 current,
                                     uint32_t bits)
{
    using V = Zenvar::Engine::Vector4;
    return KeepComponents(value, current, bits, {&V::x, &V::y, &V::z, &V::w});
}

inline Zenvar::Engine::Color Apply(Zenvar::Engine::Color value, Zenvar::Engine::Color current, uint32_t bits)
{
    using C = Zenvar::Engine::Color;
    // Red, green, blue, alpha, matching bits 1, 2, 4 and 8.
    return KeepComponents(value, current, bits, {&C::r, &C::g, &C::b, &C::a});
}

} // namespace Kiv::Tweening::IgnoreBits
