#pragma once

#include "platform/engine/Object.h"
#include "platform/gfx/TextureFormat.h"

#include <cstdint>

namespace Zenvar::Engine
{

// A texture on the GPU. The GL name is made on first upload and freed by `Dispose`
// or the destructor, whichever comes first.
class Texture : public Object
{
public:
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }

    FilterMode GetFilterMode() const { return _filterMode; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode GetWrapMode() const { return _wrapMode; }
    void SetWrapMode(TextureWrapMode mode);

    // The GL texture name (0 until uploaded or after disposal).
    uint32_t NativeHandle() const { return _handle; }
    // GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY or GL_TEXTURE_3D.
    virtual uint32_t NativeTarget() const = 0;
    virtual int MipmapCount() const { return 1; }

    void Dispose();
    bool IsDisposed() const { return _disposed; }

    // Whether `texture` points at a texture that still exists: materials and globals
    // hold textures by address, and one destroyed under them reads as none.
    static bool IsAlive(const Texture* texture);

protected:
    Texture(int width, int height);
    // Creates the GL name when there is none; binds it.
    void Bind();
    void ApplySampler();
    void ThrowIfDisposed() const;

    int _width;
    int _height;
    uint32_t _handle = 0;
    FilterMode _filterMode = FilterMode::Bilinear;
    TextureWrapMode _wrapMode = TextureWrapMode::Repeat;
    bool _disposed = false;
};

} // namespace Zenvar::Engine
