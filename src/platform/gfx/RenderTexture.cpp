/*
 * Manages textures that can be drawn into, the choice of active target, and a pool of temporaries.
 * GL objects are made lazily: SetActive and ReadRawRgba ask FramebufferName, which calls Create
 * when there is no framebuffer yet. Code that binds a framebuffer for its own work ends with
 * BindActiveFramebuffer, so that GL follows s_active again. Creating, activating and reading need
 * a GraphicsDevice, while Release also copes without one.
 */
#include "platform/gfx/RenderTexture.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Zenvar::Engine
{

namespace
{

// Borrowed, with null standing for the screen. The destructor clears it when the active target
// dies.
RenderTexture* s_active = nullptr;

// The pool owns the texture and borrowers hold a raw pointer. The unique_ptr keeps that pointer
// valid when the vector grows and moves its entries.
struct PoolEntry
{
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
};

std::unique_ptr<std::vector<PoolEntry>> s_pool;

std::vector<PoolEntry>& Pool()
{
    if (!s_pool)
    {
        // Requiring the device first means no pool exists without a shutdown hook to free it.
        // After a shutdown the next call builds a new pool and registers again.
        auto& device = GraphicsDevice::Require();
        s_pool = std::make_unique<std::vector<PoolEntry>>();
        // The pool's GL names go with the context.
        device.AddShutdownHook(
            []
            {
                if (s_pool)
                    for (auto& e : *s_pool)
                        if (e.texture.get() == s_active)
                            s_active = nullptr;
                s_pool.reset();
            });
    }
    return *s_pool;
}

// Rebinds the framebuffer of the active target after a helper bound another.
void BindActiveFramebuffer()
{
    // Stays 0, the context's default framebuffer, when no target is active and the screen has none
    // yet. The IsCreated test matters because asking for the screen's name would create it from
    // here.
    GLuint fbo = 0;
    if (s_active)
        fbo = s_active->FramebufferName();
    else if (auto* device = GraphicsDevice::Current(); device && device->Screen().IsCreated())
        fbo = device->Screen().FramebufferName();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : RenderTexture(RenderTextureDescriptor{width, height, format, depthBits, 1})
{
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(descriptor.width, descriptor.height), _descriptor(descriptor)
{
    // Only the depth bits are checked here; the GL objects wait for Create.
    if (descriptor.depthBufferBits != 0 && descriptor.depthBufferBits != 16 &&
        descriptor.depthBufferBits != 24 && descriptor.depthBufferBits != 32)
        throw ArgumentException("Depth buffer bits must be 0, 16, 24 or 32");
    _filterMode = FilterMode::Bilinear;
    _wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture()
{
    // Otherwise Active and BindActiveFramebuffer would go on using a destroyed object.
    if (s_active == this)
        s_active = nullptr;
    Release();
}

uint32_t RenderTexture::NativeTarget() const
{
    return GL_TEXTURE_2D;
}

bool RenderTexture::Create()
{
    ThrowIfDisposed();
    // Repeated calls are cheap and keep the existing contents.
    if (_framebuffer != 0)
        return true;
    auto& device = GraphicsDevice::Require();
    const int w = _width, h = _height;
    // glTexImage2D works on the bound texture, so this has to come first. The null data pointers
    // below reserve storage with undefined contents, so a new target needs a clear or a full draw
    // before it is sampled.
    Bind();
    const bool depthOnly = _descriptor.colorFormat == RenderTextureFormat::Depth;
    switch (_descriptor.colorFormat)
    {
    case RenderTextureFormat::ARGB32:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        break;
    case RenderTextureFormat::ARGBHalf:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        break;
    case RenderTextureFormat::RFloat:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, w, h, 0, GL_RED, GL_FLOAT, nullptr);
        // 32-bit float textures cannot be filtered in GL ES 3.
        if (_filterMode != FilterMode::Point)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        break;
    case RenderTextureFormat::Depth:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
    }
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    _framebuffer = fbo;
    // Each name counted here is uncounted in Release, and the two have to stay balanced.
    device.TrackNames(1);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (depthOnly)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _handle, 0);
        // With no colour attachment there is nothing to write or read, so both buffers are
        // switched off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    else
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _handle, 0);
        if (_descriptor.depthBufferBits > 0)
        {
            // A renderbuffer serves for depth testing but cannot be sampled. Code that needs to
            // read depth in a shader uses the Depth format, whose texture is the attachment
            // itself.
            GLuint rb = 0;
            glGenRenderbuffers(1, &rb);
            _depthBuffer = rb;
            device.TrackNames(1);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            // 24 bits is the only choice that brings a stencil buffer, and its packed format needs
            // the combined attachment point. 16 and 32 attach as depth alone.
            GLenum format = _descriptor.depthBufferBits == 16   ? GL_DEPTH_COMPONENT16
                            : _descriptor.depthBufferBits == 32 ? GL_DEPTH_COMPONENT32F
                                                                : GL_DEPTH24_STENCIL8;
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            GLenum attachment =
                format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
        }
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        BindActiveFramebuffer();
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        Release();
        BindActiveFramebuffer();
        return false;
    }
    return true;
}

void RenderTexture::Release()
{
    // Without a device the GL names are already gone with their context, so only the fields are
    // reset.
    if (auto* device = GraphicsDevice::Current())
    {
        if (_framebuffer != 0)
        {
            GLuint fbo = _framebuffer;
            glDeleteFramebuffers(1, &fbo);
            device->TrackNames(-1);
        }
        if (_depthBuffer != 0)
        {
            GLuint rb = _depthBuffer;
            glDeleteRenderbuffers(1, &rb);
            device->TrackNames(-1);
        }
        if (_handle != 0)
        {
            GLuint name = _handle;
            glDeleteTextures(1, &name);
            device->TrackNames(-1);
        }
    }
    // Zero marks the target as not created, so the next FramebufferName builds it again from the
    // kept descriptor. The old pixels are lost.
    _framebuffer = 0;
    _depthBuffer = 0;
    _handle = 0;
}

uint32_t RenderTexture::FramebufferName()
{
    if (_framebuffer == 0 && !Create())
        throw GraphicsException("Render texture '" + Name() + "' cannot be created");
    return _framebuffer;
}

RenderTexture* RenderTexture::Active()
{
    return s_active;
}

void RenderTexture::SetActive(RenderTexture* target)
{
    auto& device = GraphicsDevice::Require();
    s_active = target;
    RenderTexture& bound = target ? *target : device.Screen();
    glBindFramebuffer(GL_FRAMEBUFFER, bound.FramebufferName());
    // The viewport is reset to the whole target on each call. A caller that wants part of it, as
    // BindCamera does, must set its viewport afterwards.
    glViewport(0, 0, bound.Width(), bound.Height());
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format)
{
    return GetTemporary(RenderTextureDescriptor{width, height, format, depthBits, 1});
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor)
{
    auto& pool = Pool();
    for (auto& entry : pool)
    {
        // The whole descriptor has to match: a free 512x512 target with 24 depth bits won't serve
        // a request for 16. A reused target still holds its last borrower's pixels.
        if (!entry.inUse && entry.texture->Descriptor() == descriptor)
        {
            entry.inUse = true;
            // The previous borrower may have changed the sampling, so the defaults are put back.
            entry.texture->SetFilterMode(FilterMode::Bilinear);
            entry.texture->SetWrapMode(TextureWrapMode::Clamp);
            return entry.texture.get();
        }
    }
    PoolEntry entry;
    entry.texture = std::make_unique<RenderTexture>(descriptor);
    entry.texture->SetName("TempBuffer " + std::to_string(pool.size()));
    // Created before it joins the pool, so a refusal throws without leaving an entry behind.
    if (!entry.texture->Create())
        throw GraphicsException("Temporary render texture cannot be created");
    entry.inUse = true;
    pool.push_back(std::move(entry));
    return pool.back().texture.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture)
{
    // Null is ignored, and so is a texture that isn't from the pool. A released one keeps its GL
    // objects for the next borrower.
    if (!texture || !s_pool)
        return;
    for (auto& entry : *s_pool)
        if (entry.texture.get() == texture)
            entry.inUse = false;
}

void RenderTexture::ReleaseUnusedTemporaries()
{
    if (!s_pool)
        return;
    // A released target that is still active survives, since freeing it would take the framebuffer
    // away from draws in progress.
    std::erase_if(*s_pool, [](const PoolEntry& e) { return !e.inUse && e.texture.get() != s_active; });
}

std::vector<uint8_t> RenderTexture::ReadRawRgba(int x, int y, int width, int height)
{
    GraphicsDevice::Require();
    if (_descriptor.colorFormat == RenderTextureFormat::Depth)
        throw InvalidOperationException("A depth-only render texture has no colour to read");
    // The region may touch the edge but not cross it: in a 256-wide target, x = 200 allows a width
    // of 56 and refuses 57. Empty regions are refused too.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _width || y + height > _height)
        throw ArgumentException("Trying to read pixels out of bounds");
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferName());
    // Rows are packed without padding, to match the width * height * 4 bytes reserved below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    if (_descriptor.colorFormat == RenderTextureFormat::ARGB32)
    {
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    else
    {
        // Float targets are read as floats (always readable as RGBA/FLOAT) and clamped.
        std::vector<float> values(static_cast<size_t>(width) * height * 4);
        glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, values.data());
        // 0.5 becomes 127.5 and rounds to 128, while 2.0 is clamped to 255. A single-channel
        // target reads back with green and blue 0 and alpha 255.
        for (size_t i = 0; i < values.size(); ++i)
            out[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
    }
    // The active target is bound again before errors are checked, so a reported error doesn't
    // leave this one bound.
    BindActiveFramebuffer();
    Gl::Check("RenderTexture.ReadPixels");
    return out;
}

Imaging::Image RenderTexture::ReadPixels()
{
    std::vector<uint8_t> raw = ReadRawRgba(0, 0, _width, _height);
    Imaging::Image image;
    image.Width = _width;
    image.Height = _height;
    image.Rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(_width) * 4;
    // GL's first row is the bottom one, so the rows are mirrored: at height 4, row 0 lands in row
    // 3.
    for (int y = 0; y < _height; ++y)
        std::memcpy(image.Rgba.data() + (_height - 1 - y) * row, raw.data() + y * row, row);
    return image;
}

std::vector<uint8_t> RenderTexture::EncodeToPNG()
{
    return Imaging::ImageCodec::EncodePng(ReadPixels());
}

} // namespace Zenvar::Engine
