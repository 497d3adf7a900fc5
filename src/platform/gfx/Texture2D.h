#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Rect.h"
#include "platform/gfx/Texture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Engine
{

// A 2D texture with an optional CPU copy of its pixels (rows from the bottom, as the
// GPU holds them). Changes to the copy reach the GPU on `Apply`; a texture made
// non-readable drops its copy and can no longer be read or changed on the CPU.
class Texture2D : public Texture
{
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    TextureFormat Format() const { return _format; }
    uint32_t NativeTarget() const override;
    int MipmapCount() const override { return _mipCount; }
    bool IsReadable() const { return _readable; }

    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    void SetPixel32(int x, int y, Color32 color);
    // All pixels, row after row from the bottom.
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(std::span<const Color32> colors);
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> colors);
    // A block of pixels starting at (x, y).
    void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);

    // Raw bytes in the texture's format, rows from the bottom.
    void LoadRawTextureData(std::span<const uint8_t> data);
    std::span<const uint8_t> GetRawTextureData() const;

    // Uploads the CPU copy; optionally rebuilds the mip levels and drops the copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Decodes a PNG, JPEG, WebP or GIF picture into the texture (resized to the
    // picture, RGBA32) and uploads it. False, with the texture unchanged, when the
    // data cannot be decoded.
    bool LoadImage(std::span<const uint8_t> data, bool markNonReadable = false);

    // Copies pixels of the active render target (bottom-left origin) into the CPU
    // copy at (destX, destY); `Apply` uploads them.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    // PNG bytes of the CPU copy.
    std::vector<uint8_t> EncodeToPNG() const;

    void Reinitialize(int width, int height);

private:
    void ThrowIfNotReadable() const;
    size_t Offset(int x, int y) const;

    TextureFormat _format;
    bool _mipChain;
    int _mipCount = 1;
    bool _readable = true;
    bool _pendingMipRead = false;
    bool _mipsMade = false;
    std::vector<uint8_t> _data;
};

} // namespace Zenvar::Engine
