/*
 * Manages the GL name behind a texture and a registry of the textures that exist. `Bind` makes the
 * name on first use and gives it the sampler state; before that the mode setters only store their
 * value. `Dispose` gives the name back and marks the object for good, after which `Bind` throws.
 * The mutex guards the registry alone, not the GL state or the members.
 */
#include "platform/gfx/Texture.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"

#include <mutex>
#include <unordered_set>

namespace Zenvar::Engine
{

namespace
{
// Textures are made on the main thread, but a picture loader may drop one elsewhere.
std::mutex s_livingMutex;

std::unordered_set<const Texture*>& Living()
{
    static std::unordered_set<const Texture*> living;
    return living;
}
} // namespace

Texture::Texture(int width, int height) : _width(width), _height(height)
{
    if (width <= 0 || height <= 0)
        throw ArgumentException("Texture dimensions must be positive");
    // Comes after the size check: a throw from this constructor skips the destructor, which would
    // leave a dead address in the set.
    std::lock_guard lock(s_livingMutex);
    Living().insert(this);
}

Texture::~Texture()
{
    {
        // The inner scope releases the lock before `Dispose` makes its GL calls.
        std::lock_guard lock(s_livingMutex);
        Living().erase(this);
    }
    Dispose();
}

bool Texture::IsAlive(const Texture* texture)
{
    // The pointer is only looked up, not dereferenced, so the address of a destroyed texture may
    // be passed.
    std::lock_guard lock(s_livingMutex);
    return texture && Living().count(texture) != 0;
}

void Texture::Dispose()
{
    if (_handle != 0)
    {
        // With no current device the name is just forgotten. A second call finds 0 and skips the
        // deletion.
        if (auto* device = GraphicsDevice::Current())
        {
            GLuint name = _handle;
            glDeleteTextures(1, &name);
            device->TrackNames(-1);
        }
        _handle = 0;
    }
    _disposed = true;
}

void Texture::ThrowIfDisposed() const
{
    if (_disposed)
        throw ObjectDisposedException(Name().empty() ? "Texture" : Name());
}

void Texture::Bind()
{
    ThrowIfDisposed();
    auto& device = GraphicsDevice::Require();
    if (_handle == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        _handle = name;
        device.TrackNames(1);
        // Sampler parameters go to the bound texture, so binding comes first. GL keeps them with
        // the texture, which is why later binds skip this step.
        glBindTexture(NativeTarget(), _handle);
        ApplySampler();
        return;
    }
    glBindTexture(NativeTarget(), _handle);
}

void Texture::SetFilterMode(FilterMode mode)
{
    _filterMode = mode;
    if (_handle != 0)
    {
        glBindTexture(NativeTarget(), _handle);
        ApplySampler();
    }
}

void Texture::SetWrapMode(TextureWrapMode mode)
{
    _wrapMode = mode;
    if (_handle != 0)
    {
        glBindTexture(NativeTarget(), _handle);
        ApplySampler();
    }
}

void Texture::ApplySampler()
{
    GLenum target = NativeTarget();
    // A mipmap filter on a texture with one level would leave it incomplete in GL, so the plain
    // filters are used there.
    bool mips = MipmapCount() > 1;
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
    switch (_filterMode)
    {
    case FilterMode::Point:
        minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
        break;
    case FilterMode::Bilinear:
        minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    case FilterMode::Trilinear:
        minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    }
    GLint wrap = _wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                 : _wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                        : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target != GL_TEXTURE_2D)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
}

} // namespace Zenvar::Engine
