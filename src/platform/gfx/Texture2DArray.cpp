/*
 * Holds equally sized layers one after another in a CPU buffer and uploads them together as a GL
 * array texture. `SetPixels32` replaces one layer and `Apply` sends the whole stack, so changing a
 * single layer still uploads them all. `FromFrames` runs the full sequence for an animation:
 * create, fill each layer, apply. Once `Apply` has dropped the buffer, reading, writing and
 * applying throw.
 */
#include "platform/gfx/Texture2DArray.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsException.h"

#include <algorithm>
#include <bit>

namespace Zenvar::Engine
{

// The level count comes from the larger side and not from the depth, as layers do not shrink in
// number from level to level: 64x32 with 10 layers gives 7.
Texture2DArray::Texture2DArray(int width, int height, int depth, bool mipChain)
    : Texture(width, height), _depth(depth),
      _mipCount(mipChain ? std::bit_width(static_cast<unsigned>(std::max(width, height))) : 1)
{
    if (depth <= 0)
        throw ArgumentException("Texture dimensions must be positive");
    _data.resize(static_cast<size_t>(width) * height * depth);
}

std::unique_ptr<Texture2DArray> Texture2DArray::FromFrames(const Imaging::AnimatedImage& animation,
                                                           bool mipChain, bool makeNoLongerReadable)
{
    // Zero frames would mean a depth of 0, which the constructor rejects; this gives a clearer
    // message.
    if (animation.Frames.empty())
        throw ArgumentException("An animation needs at least one frame");
    auto texture = std::make_unique<Texture2DArray>(animation.Width, animation.Height,
                                                    static_cast<int>(animation.Frames.size()), mipChain);
    const int w = animation.Width, h = animation.Height;
    std::vector<Color32> layer(static_cast<size_t>(w) * h);
    for (size_t f = 0; f < animation.Frames.size(); ++f)
    {
        const Imaging::Image& frame = animation.Frames[f];
        // Checked for each frame before its pixels are read, since the loop below indexes by the
        // animation's size. On a throw the `unique_ptr` frees the half-filled texture.
        if (frame.Width != w || frame.Height != h || frame.Rgba.size() != layer.size() * 4)
            throw ArgumentException("Every frame must have the animation's size");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Frame rows run from the top and layer rows from the bottom: with a height of 4,
                // layer row 0 takes frame row 3.
                const uint8_t* p = frame.Pixel(x, h - 1 - y);
                layer[static_cast<size_t>(y) * w + x] = Color32(p[0], p[1], p[2], p[3]);
            }
        texture->SetPixels32(layer, static_cast<int>(f));
    }
    texture->Apply(true, makeNoLongerReadable);
    return texture;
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
    // Layers lie back to back, so with 4x4 layers element 2 starts at pixel 32. The checks above
    // keep the copy inside the buffer.
    std::copy(colors.begin(), colors.end(), _data.begin() + static_cast<ptrdiff_t>(layer * arrayElement));
}

// Returns a copy of the layer, which stays valid after the buffer changes or is dropped.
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
    // GL reads the `Color32` values as raw bytes, so that type must remain four bytes in the order
    // r, g, b, a with no padding.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, _width, _height, _depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _data.data());
    if (_mipCount > 1)
    {
        // Limits the texture to the levels that exist, so that GL treats it as complete.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, _mipCount - 1);
        (void)updateMipmaps; // levels are remade with every upload: the upload replaces level 0
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    }
    Gl::Check("Texture2DArray.Apply");
    if (makeNoLongerReadable)
    {
        // There is no way back to readable in this class; the layers then live only on the GPU.
        _readable = false;
        _data.clear();
        _data.shrink_to_fit();
    }
}

} // namespace Zenvar::Engine
