#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <cstdint>

namespace Kiv::Tweening::IgnoreBits
{

// For each set bit, the component of `current` replaces that of `value`:
// 1 x or red, 2 y or green, 4 z or blue, 8 w or alpha.
inline Zenvar::Engine::Vector2 Apply(Zenvar::Engine::Vector2 value, Zenvar::Engine::Vector2 current,
                                     uint32_t bits)
{
    if (bits & 1u)
        value.x = current.x;
    if (bits & 2u)
        value.y = current.y;
    return value;
}

inline Zenvar::Engine::Vector3 Apply(Zenvar::Engine::Vector3 value, Zenvar::Engine::Vector3 current,
                                     uint32_t bits)
{
    if (bits & 1u)
        value.x = current.x;
    if (bits & 2u)
        value.y = current.y;
    if (bits & 4u)
        value.z = current.z;
    return value;
}

inline Zenvar::Engine::Vector4 Apply(Zenvar::Engine::Vector4 value, Zenvar::Engine::Vector4 current,
                                     uint32_t bits)
{
    if (bits & 1u)
        value.x = current.x;
    if (bits & 2u)
        value.y = current.y;
    if (bits & 4u)
        value.z = current.z;
    if (bits & 8u)
        value.w = current.w;
    return value;
}

inline Zenvar::Engine::Color Apply(Zenvar::Engine::Color value, Zenvar::Engine::Color current, uint32_t bits)
{
    if (bits & 1u)
        value.r = current.r;
    if (bits & 2u)
        value.g = current.g;
    if (bits & 4u)
        value.b = current.b;
    if (bits & 8u)
        value.a = current.a;
    return value;
}

} // namespace Kiv::Tweening::IgnoreBits
