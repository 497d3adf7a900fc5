#pragma once

#include <cstdint>

namespace Kiv::Tweening
{

// The option bits a tween hands to every call of its provider, per value kind.

enum class IntOptions : uint32_t
{
    None = 0,
    RoundUp = 1,
};

enum class LongOptions : uint32_t
{
    None = 0,
    RoundUp = 1,
};

enum class UIntOptions : uint32_t
{
    None = 0,
    RoundUp = 1,
};

enum class ULongOptions : uint32_t
{
    None = 0,
    RoundUp = 1,
};

// Each set bit keeps that channel of the target as it is.
enum class ColorOptions : uint32_t
{
    None = 0,
    IgnoreR = 1,
    IgnoreG = 2,
    IgnoreB = 4,
    IgnoreA = 8,
    IgnoreRGB = 7,
};

enum class Vector2Options : uint32_t
{
    None = 0,
    IgnoreX = 1,
    IgnoreY = 2,
};

enum class Vector3Options : uint32_t
{
    None = 0,
    IgnoreX = 1,
    IgnoreY = 2,
    IgnoreZ = 4,
    IgnoreXY = 3,
    IgnoreXZ = 5,
    IgnoreYZ = 6,
};

enum class Vector4Options : uint32_t
{
    None = 0,
    IgnoreX = 1,
    IgnoreY = 2,
    IgnoreZ = 4,
    IgnoreW = 8,
    IgnoreXY = 3,
    IgnoreXZ = 5,
    IgnoreXW = 9,
    IgnoreYZ = 6,
    IgnoreYW = 10,
    IgnoreZW = 12,
    IgnoreXYZ = 7,
    IgnoreXYW = 11,
    IgnoreXZW = 13,
    IgnoreYZW = 14,
};

enum class QuaternionOptions : int32_t
{
    None = 0,
};

// The kinds that take no options.
enum class NoOptions : uint32_t
{
    None = 0,
};

} // namespace Kiv::Tweening
