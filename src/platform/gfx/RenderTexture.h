#pragma once

#include "platform/gfx/Texture.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <vector>

namespace Zenvar::Engine
{

// The size and format of a render target.
struct RenderTextureDescriptor
{
    int width = 0;
    int height = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    // 0, 16, 24 or 32.
    int depthBufferBits = 0;
    int msaaSamples = 1;

    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

// A texture that can be drawn into: a framebuffer with a colour texture (or, for the
// depth-only format, a depth texture) and an optional depth buffer. Bilinear and
// clamped unless changed.
class RenderTexture : public Texture
{
public:
    RenderTexture(int width, int height, int depthBits = 0,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    explicit RenderTexture(const RenderTextureDescriptor& descriptor);
    ~RenderTexture() override;

    const RenderTextureDescriptor& Descriptor() const { return _descriptor; }
    RenderTextureFormat Format() const { return _descriptor.colorFormat; }
    int Depth() const { return _descriptor.depthBufferBits; }
    uint32_t NativeTarget() const override;

    // Makes the GL objects (also done on first use); false when the driver refuses them.
    bool Create();
    bool IsCreated() const { return _framebuffer != 0; }
    // Frees the GL objects; the texture can be created again.
    void Release();

    uint32_t FramebufferName();

    // The target draws go to (null: the screen).
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

    // A target from the shared pool, made when none of that description is free.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static RenderTexture* GetTemporary(const RenderTextureDescriptor& descriptor);
    static void ReleaseTemporary(RenderTexture* texture);
    // Frees pooled targets not in use.
    static void ReleaseUnusedTemporaries();

    // Pixels of a region as 8-bit RGBA, rows from the bottom (float formats clamped to 0..1).
    std::vector<uint8_t> ReadRawRgba(int x, int y, int width, int height);
    // The whole target as a picture, rows from the top.
    Imaging::Image ReadPixels();
    std::vector<uint8_t> EncodeToPNG();

private:
    RenderTextureDescriptor _descriptor;
    uint32_t _framebuffer = 0;
    uint32_t _depthBuffer = 0;
};

} // namespace Zenvar::Engine
