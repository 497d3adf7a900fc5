#pragma once

#include <string>

namespace Zenvar::Skeletal
{

enum class AtlasFormat
{
    Alpha,
    Intensity,
    LuminanceAlpha,
    RGB565,
    RGBA4444,
    RGB888,
    RGBA8888
};

enum class AtlasFilter
{
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};

enum class AtlasWrap
{
    ClampToEdge,
    Repeat,
    MirroredRepeat
};

// One texture of an atlas. `RendererObject` is whatever the texture loader attached
// (a material of the graphics layer); the atlas does not own it.
struct AtlasPage
{
    std::string Name;
    AtlasFormat Format = AtlasFormat::RGBA8888;
    AtlasFilter MinFilter = AtlasFilter::Nearest;
    AtlasFilter MagFilter = AtlasFilter::Nearest;
    AtlasWrap UWrap = AtlasWrap::ClampToEdge;
    AtlasWrap VWrap = AtlasWrap::ClampToEdge;
    int Width = 0;
    int Height = 0;
    void* RendererObject = nullptr;
};

} // namespace Zenvar::Skeletal
