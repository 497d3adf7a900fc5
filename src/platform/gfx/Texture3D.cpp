/*
 * Holds a volume of voxels in a CPU buffer that is kept after upload, so it can be changed and
 * applied again and again. Writes reach the GPU only on `Apply`, which sends the whole volume as a
 * single level.
 */
#include "platform/gfx/Texture3D.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsException.h"

namespace Zenvar::Engine
{

Texture3D::Texture3D(int width, int height, int depth) : Texture(width, height), _depth(depth)
{
    if (depth <= 0)
        throw ArgumentException("Texture dimensions must be positive");
    _data.resize(static_cast<size_t>(width) * height * depth);
    // Replaces the base default of repeating, so that filtering at one face does not blend in the
    // opposite one. The first `Bind` passes it to GL.
    _wrapMode = TextureWrapMode::Clamp;
}

uint32_t Texture3D::NativeTarget() const
{
    return GL_TEXTURE_3D;
}

size_t Texture3D::Index(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= _width || y >= _height || z >= _depth)
        throw ArgumentOutOfRangeException("Voxel is outside the texture");
    // In a 4x3x2 volume, (1, 2, 1) is at (1 * 3 + 2) * 4 + 1 = 21.
    return (static_cast<size_t>(z) * _height + y) * _width + x;
}

void Texture3D::SetPixels32(std::span<const Color32> colors)
{
    ThrowIfDisposed();
    if (colors.size() != _data.size())
        throw ArgumentException("Texture has " + std::to_string(_data.size()) + " voxels, " +
                                std::to_string(colors.size()) + " given");
    _data.assign(colors.begin(), colors.end());
}

void Texture3D::SetPixel(int x, int y, int z, Color32 color)
{
    _data[Index(x, y, z)] = color;
}

Color32 Texture3D::GetPixel(int x, int y, int z) const
{
    return _data[Index(x, y, z)];
}

void Texture3D::Apply()
{
    Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, _width, _height, _depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _data.data());
    Gl::Check("Texture3D.Apply");
}

} // namespace Zenvar::Engine
