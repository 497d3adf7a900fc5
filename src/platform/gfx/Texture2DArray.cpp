#include "platform/gfx/Texture2DArray.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsException.h"

#include <algorithm>
#include <bit>

namespace Zenvar::Engine
{

Texture2DArray::Texture2DArray(int width, int height, int depth, bool mipChain)
    : Texture(width, height), _depth(depth),
      _mipCount(mipChain ? std::bit_width(static_cast<unsigned>(std::max(width, height))) : 1)
{
    if (depth <= 0)
        throw ArgumentException("Texture dimensions must be positive");
    _data.resize(static_cast<size_t>(width) * height * depth);
}

uint32_t Texture2DArray::NativeTarget() const
{
    return GL_TEXTURE_2D_ARRAY;
}

void Texture2DArray::SetPixels32(std::span<const Color32> colors, int arrayElement)
{
    ThrowIfDisposed();
    if (!_readable)
        throw InvalidOperationException("Texture '" + Name() + "' is not readable");
    if (arrayElement < 0 || arrayElement >= _depth)
        throw ArgumentOutOfRangeException("Array element " + std::to_string(arrayElement) +
                                          " is outside the texture");
    const size_t layer = static_cast<size_t>(_width) * _height;
    if (colors.size() != layer)
        throw ArgumentException("Texture layer has " + std::to_string(layer) + " pixels, " +
                                std::to_string(colors.size()) + " given");
    std::copy(colors.begin(), colors.end(), _data.begin() + static_cast<ptrdiff_t>(layer * arrayElement));
}

std::vector<Color32> Texture2DArray::GetPixels32(int arrayElement) const
{
    if (!_readable)
        throw InvalidOperationException("Texture '" + Name() + "' is not readable");
    if (arrayElement < 0 || arrayElement >= _depth)
        throw ArgumentOutOfRangeException("Array element " + std::to_string(arrayElement) +
                                          " is outside the texture");
    const size_t layer = static_cast<size_t>(_width) * _height;
    auto begin = _data.begin() + static_cast<ptrdiff_t>(layer * arrayElement);
    return {begin, begin + static_cast<ptrdiff_t>(layer)};
}

void Texture2DArray::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (!_readable)
        throw InvalidOperationException("Texture '" + Name() + "' is not readable");
    Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, _width, _height, _depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _data.data());
    if (_mipCount > 1)
    {
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, _mipCount - 1);
        (void)updateMipmaps; // levels are remade with every upload: the upload replaces level 0
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    }
    Gl::Check("Texture2DArray.Apply");
    if (makeNoLongerReadable)
    {
        _readable = false;
        _data.clear();
        _data.shrink_to_fit();
    }
}

} // namespace Zenvar::Engine
