/*
 * Defines the formats and sampling modes shared by the texture classes, with the byte size used to
 * lay out CPU pixel buffers.
 */
#pragma once

namespace Zenvar::Engine
{

enum class TextureFormat
{
    Alpha8,
    R8,
    RGB24,
    RGBA32,
};

enum class RenderTextureFormat
{
    ARGB32,
    ARGBHalf,
    RFloat,
    Depth,
};

enum class FilterMode
{
    Point,
    Bilinear,
    Trilinear,
};

enum class TextureWrapMode
{
    Repeat,
    Clamp,
    Mirror,
};

// Bytes per pixel of a CPU-side texture format.
constexpr int BytesPerPixel(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::Alpha8:
    case TextureFormat::R8:
        return 1;
    case TextureFormat::RGB24:
        return 3;
    case TextureFormat::RGBA32:
        return 4;
    }
    // Reached only by a value outside the enumerators; it is sized like `RGBA32`.
    return 4;
}

} // namespace Zenvar::Engine
