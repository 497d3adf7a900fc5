/*
 * Hands a sprite's texture, tint and quad mesh to the base renderer. The setters and `Awake` end
 * in `UpdateBlock`, which puts the texture and colour in the property block and not in the
 * material, so that one default material can serve many renderers.
 */
#include "platform/gfx/SpriteRenderer.h"

#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture2D.h"

#include <memory>

namespace Zenvar::Engine
{

namespace
{
// One shared default material per device.
std::unique_ptr<Material> s_default;
GraphicsDevice* s_defaultDevice = nullptr;

Material* DefaultSpriteMaterial()
{
    auto& device = GraphicsDevice::Require();
    // A material made for another device is replaced. The hook empties the cache when its device
    // shuts down, so the next call builds anew.
    if (!s_default || s_defaultDevice != &device)
    {
        Shader* shader = Shader::Find("Sprite");
        if (!shader)
            return nullptr;
        s_default = std::make_unique<Material>(shader);
        s_defaultDevice = &device;
        device.AddShutdownHook(
            []
            {
                s_default.reset();
                s_defaultDevice = nullptr;
            });
    }
    return s_default.get();
}
} // namespace

void SpriteRenderer::Awake()
{
    if (SharedMaterials().empty())
        if (Material* m = DefaultSpriteMaterial())
            SetSharedMaterial(m);
    UpdateBlock();
}

void SpriteRenderer::SetSprite(Sprite* sprite)
{
    _sprite = sprite;
    UpdateBlock();
}

void SpriteRenderer::SetColor(const Color& color)
{
    _color = color;
    UpdateBlock();
}

void SpriteRenderer::UpdateBlock()
{
    // Starts from the block already set, so its other properties are kept.
    MaterialPropertyBlock block = GetPropertyBlock();
    block.SetTexture("_MainTex", _sprite ? _sprite->GetTexture() : nullptr);
    block.SetColor("_RendererColor", _color);
    SetPropertyBlock(block);
}

Mesh* SpriteRenderer::RenderMesh()
{
    return _sprite ? &_sprite->QuadMesh() : nullptr;
}

} // namespace Zenvar::Engine
