#pragma once

#include "platform/engine/Color.h"
#include "platform/gfx/Renderer.h"

namespace Zenvar::Engine
{

class Sprite;

// Draws a sprite tinted by `Color`, with its texture as "_MainTex". Its material is
// the shared "Sprite" material unless one is set; sorting layer and order place it
// among the transparent renderers.
class SpriteRenderer : public Renderer
{
public:
    Sprite* GetSprite() const { return _sprite; }
    void SetSprite(Sprite* sprite);
    Color GetColor() const { return _color; }
    void SetColor(const Color& color);

    Mesh* RenderMesh() override;

protected:
    void Awake() override;

private:
    void UpdateBlock();
    Sprite* _sprite = nullptr;
    Color _color = Color::White();
};

} // namespace Zenvar::Engine
