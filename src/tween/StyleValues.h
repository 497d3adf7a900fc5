#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/uielements/StyleTypes.h"

#include <cstdint>

namespace Kiv::Tweening
{

// The typed style values that style tweens carry: each a value followed by the style
// keyword. A value made from a number or length is explicit (keyword Undefined).
using Zenvar::UIElements::Length;
using Zenvar::UIElements::LengthUnit;
using Zenvar::UIElements::StyleKeyword;

struct StyleFloat
{
    float value = 0;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

struct StyleLength
{
    Length value;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

struct StyleColor
{
    Zenvar::Engine::Color value;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

enum class AngleUnit : uint8_t
{
    Degree,
    Gradian,
    Radian,
    Turn,
};

struct Angle
{
    float value = 0;
    AngleUnit unit = AngleUnit::Degree;
};

// A rotation: an angle about an axis (the default axis is z).
struct Rotate
{
    Angle angle;
    Zenvar::Engine::Vector3 axis{0, 0, 1};
    bool isNone = false;
};

struct StyleRotate
{
    Rotate value;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

struct Scale
{
    Zenvar::Engine::Vector3 value{1, 1, 1};
    bool isNone = false;
};

struct StyleScale
{
    Scale value;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

struct Translate
{
    Length x;
    Length y;
    float z = 0;
    bool isNone = false;
};

struct StyleTranslate
{
    Translate value;
    StyleKeyword keyword = StyleKeyword::Undefined;
};

static_assert(sizeof(StyleTranslate) <= 32 && sizeof(StyleRotate) <= 32, "style values travel in variants");

} // namespace Kiv::Tweening
