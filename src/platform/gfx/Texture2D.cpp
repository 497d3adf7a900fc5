/*
 * Keeps a texture's pixels in a CPU buffer and uploads them on request. The pixel setters, raw
 * loading and `ReadPixels` change only the buffer; `Apply` sends it whole to level 0 and rebuilds
 * the mip levels when needed. `LoadImage` replaces size, format and buffer and then applies by
 * itself. Access to the buffer goes through `ThrowIfNotReadable`, since the buffer is empty once
 * it has been dropped. Rows are stored bottom first, so decoding and encoding pictures turn them
 * over.
 */
#include "platform/gfx/Texture2D.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageException.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Zenvar::Engine
{

namespace
{

struct GlFormat
{
    GLint internalFormat;
    GLenum format;
};

GlFormat ToGl(TextureFormat format)
{
    switch (format)
    {
    // Both one-byte formats are stored in the red channel; `Apply` then redirects red to alpha for
    // `Alpha8`.
    case TextureFormat::Alpha8:
    case TextureFormat::R8:
        return {GL_R8, GL_RED};
    case TextureFormat::RGB24:
        return {GL_RGB8, GL_RGB};
    case TextureFormat::RGBA32:
        break;
    }
    return {GL_RGBA8, GL_RGBA};
}

// Counts the levels from full size down to 1x1, which is the bit width of the larger side: 256x64
// gives 9, and 5x3 gives 3 (sizes 5, 2, 1).
int MipCount(int width, int height)
{
    return std::bit_width(static_cast<unsigned>(std::max(width, height)));
}

} // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), _format(format), _mipChain(mipChain)
{
    _mipCount = mipChain ? MipCount(width, height) : 1;
    // The width is widened before multiplying, so the product is not computed in `int`. New pixels
    // are all zero bytes.
    _data.assign(static_cast<size_t>(width) * height * BytesPerPixel(format), 0);
}

uint32_t Texture2D::NativeTarget() const
{
    return GL_TEXTURE_2D;
}

void Texture2D::ThrowIfNotReadable() const
{
    ThrowIfDisposed();
    if (!_readable)
        throw InvalidOperationException("Texture '" + Name() + "' is not readable");
}

// Byte position of a pixel in `_data`, or a throw when it lies outside. In an RGB24 texture 4
// wide, (1, 2) is at (2 * 4 + 1) * 3 = 27. Some callers ignore the result and use it only as a
// bounds check.
size_t Texture2D::Offset(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        throw ArgumentOutOfRangeException("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                          ") is outside the texture");
    return (static_cast<size_t>(y) * _width + x) * BytesPerPixel(_format);
}

// Channels the format lacks are filled in: `Alpha8` reads as white with its alpha, while `R8` and
// `RGB24` read as opaque.
Color32 Texture2D::GetPixel32(int x, int y) const
{
    ThrowIfNotReadable();
    const uint8_t* p = _data.data() + Offset(x, y);
    switch (_format)
    {
    case TextureFormat::Alpha8:
        return {255, 255, 255, p[0]};
    case TextureFormat::R8:
        return {p[0], 0, 0, 255};
    case TextureFormat::RGB24:
        return {p[0], p[1], p[2], 255};
    case TextureFormat::RGBA32:
        break;
    }
    return {p[0], p[1], p[2], p[3]};
}

Color Texture2D::GetPixel(int x, int y) const
{
    return GetPixel32(x, y).ToColor();
}

// Channels the format lacks are dropped, so a colour written to `R8` keeps only its red when read
// back.
void Texture2D::SetPixel32(int x, int y, Color32 c)
{
    ThrowIfNotReadable();
    uint8_t* p = _data.data() + Offset(x, y);
    switch (_format)
    {
    case TextureFormat::Alpha8:
        p[0] = c.a;
        return;
    case TextureFormat::R8:
        p[0] = c.r;
        return;
    case TextureFormat::RGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        return;
    case TextureFormat::RGBA32:
        break;
    }
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture2D::SetPixel(int x, int y, const Color& color)
{
    SetPixel32(x, y, Color32::FromColor(color));
}

std::vector<Color32> Texture2D::GetPixels32() const
{
    ThrowIfNotReadable();
    std::vector<Color32> out;
    out.reserve(static_cast<size_t>(_width) * _height);
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            out.push_back(GetPixel32(x, y));
    return out;
}

void Texture2D::SetPixels32(std::span<const Color32> colors)
{
    ThrowIfNotReadable();
    // An exact match is required, and it is checked before the first write, so a wrong count
    // changes nothing.
    if (colors.size() != static_cast<size_t>(_width) * _height)
        throw ArgumentException("Texture has " + std::to_string(_width * _height) + " pixels, " +
                                std::to_string(colors.size()) + " given");
    size_t i = 0;
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            SetPixel32(x, y, colors[i++]);
}

std::vector<Color> Texture2D::GetPixels() const
{
    std::vector<Color> out;
    for (const Color32& c : GetPixels32())
        out.push_back(c.ToColor());
    return out;
}

void Texture2D::SetPixels(std::span<const Color> colors)
{
    SetPixels(0, 0, _width, _height, colors);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors)
{
    ThrowIfNotReadable();
    if (blockWidth < 0 || blockHeight < 0 || colors.size() != static_cast<size_t>(blockWidth) * blockHeight)
        throw ArgumentException("Block of " + std::to_string(blockWidth) + "x" + std::to_string(blockHeight) +
                                " needs as many colours");
    // Checked before any pixel changes, so a bad block leaves the texture as it was.
    if (blockWidth > 0 && blockHeight > 0)
    {
        // Both calls are made for their throw. The two opposite corners being inside means the
        // whole rectangle is; an empty block has no corners and is accepted at any position.
        Offset(x, y);
        Offset(x + blockWidth - 1, y + blockHeight - 1);
    }
    size_t i = 0;
    for (int row = 0; row < blockHeight; ++row)
        for (int col = 0; col < blockWidth; ++col)
            SetPixel32(x + col, y + row, Color32::FromColor(colors[i++]));
}

void Texture2D::LoadRawTextureData(std::span<const uint8_t> data)
{
    ThrowIfNotReadable();
    // Longer data is accepted and its tail ignored: a 2x2 RGB24 texture takes the first 12 bytes.
    if (data.size() < _data.size())
        throw ArgumentException("Not enough data provided (will result in overread).");
    std::memcpy(_data.data(), data.data(), _data.size());
}

std::span<const uint8_t> Texture2D::GetRawTextureData() const
{
    ThrowIfNotReadable();
    // A view into the buffer, not a copy. It must not be used after `LoadImage`, `Reinitialize` or
    // an `Apply` that drops the buffer.
    return _data;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    ThrowIfNotReadable();
    Bind();
    GlFormat gl = ToGl(_format);
    // Rows are packed without padding, while GL by default expects each to start on a multiple of
    // 4 bytes. An RGB24 row 3 wide has 9 bytes and would otherwise be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, _width, _height, 0, gl.format, GL_UNSIGNED_BYTE,
                 _data.data());
    if (_format == TextureFormat::Alpha8)
    {
        // Sampled as (0, 0, 0, a), as an alpha-only texture reads.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    if (_mipChain)
    {
        // The index of the last level, counted from 0: 9 levels give 8. GL then asks for no level
        // beyond it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, _mipCount - 1);
        // Levels that were never made must exist before the texture is complete.
        if (updateMipmaps || _pendingMipRead || !_mipsMade)
            glGenerateMipmap(GL_TEXTURE_2D);
        _mipsMade = true;
        _pendingMipRead = false;
    }
    Gl::Check("Texture2D.Apply");
    if (makeNoLongerReadable)
    {
        // From here the pixel methods and `Apply` itself throw, until `LoadImage` or
        // `Reinitialize` makes the texture readable again. `clear` alone would keep the memory
        // reserved, hence the request to shrink.
        _readable = false;
        _data.clear();
        _data.shrink_to_fit();
    }
}

bool Texture2D::LoadImage(std::span<const uint8_t> data, bool markNonReadable)
{
    ThrowIfDisposed();
    Imaging::Image image;
    try
    {
        // Decodes into a local image, so no member has changed if this fails. Only
        // `ImageException` becomes false; other exceptions reach the caller.
        image = Imaging::ImageCodec::Decode(data);
    }
    catch (const Imaging::ImageException&)
    {
        return false;
    }
    _width = image.Width;
    _height = image.Height;
    _format = TextureFormat::RGBA32;
    _mipCount = _mipChain ? MipCount(_width, _height) : 1;
    _readable = true;
    _data.resize(image.Rgba.size());
    const size_t row = static_cast<size_t>(_width) * 4;
    // Turns the rows over: with a height of 3, picture row 0 goes to buffer row 2 and row 2 to row
    // 0.
    for (int y = 0; y < _height; ++y)
        std::memcpy(_data.data() + (_height - 1 - y) * row, image.Rgba.data() + y * row, row);
    Apply(true, markNonReadable);
    return true;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps)
{
    ThrowIfNotReadable();
    // Fractions are cut off, so a source at 10.7 starts at pixel 10. A rectangle less than one
    // pixel wide or high becomes empty and returns without an error.
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    if (w <= 0 || h <= 0)
        return;
    // The destination corners and then the source range are checked before anything is read, so a
    // throw leaves the buffer untouched.
    Offset(destX, destY);
    Offset(destX + w - 1, destY + h - 1);
    // With no active render target the pixels come from the device's screen.
    RenderTexture* target = RenderTexture::Active();
    if (!target)
        target = &GraphicsDevice::Require().Screen();
    if (sx < 0 || sy < 0 || sx + w > target->Width() || sy + h > target->Height())
        throw ArgumentException("Trying to read pixels out of bounds");
    std::vector<uint8_t> rgba = target->ReadRawRgba(sx, sy, w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const uint8_t* p = rgba.data() + (static_cast<size_t>(row) * w + col) * 4;
            SetPixel32(destX + col, destY + row, {p[0], p[1], p[2], p[3]});
        }
    // Makes the next `Apply` rebuild the levels even when it is called with `updateMipmaps` false.
    // It has no effect on a texture without a mip chain.
    _pendingMipRead = recalculateMipMaps;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const
{
    ThrowIfNotReadable();
    Imaging::Image image;
    image.Width = _width;
    image.Height = _height;
    image.Rgba.reserve(static_cast<size_t>(_width) * _height * 4);
    // Starts at the highest row because a PNG stores its top row first. `GetPixel32` expands the
    // other formats to the four channels written here.
    for (int y = _height - 1; y >= 0; --y)
        for (int x = 0; x < _width; ++x)
        {
            Color32 c = GetPixel32(x, y);
            image.Rgba.insert(image.Rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return Imaging::ImageCodec::EncodePng(image);
}

// Keeps the format and the mip chain setting but zeroes the pixels at the new size. Nothing is
// uploaded, so the GPU shows its earlier contents until `Apply`. A dropped buffer is made again
// here.
void Texture2D::Reinitialize(int width, int height)
{
    ThrowIfDisposed();
    if (width <= 0 || height <= 0)
        throw ArgumentException("Texture dimensions must be positive");
    _width = width;
    _height = height;
    _mipCount = _mipChain ? MipCount(width, height) : 1;
    _readable = true;
    _data.assign(static_cast<size_t>(width) * height * BytesPerPixel(_format), 0);
}

} // namespace Zenvar::Engine
