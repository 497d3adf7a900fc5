#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/gfx/Mesh.h"

#include <memory>

namespace Zenvar::Engine
{

class Texture2D;

// A rectangle of a texture shown as a quad: `pixelsPerUnit` texels make one world
// unit, and the pivot (0..1 across the rectangle, from the bottom left) sits at the
// object's origin.
class Sprite : public Object
{
public:
    static std::unique_ptr<Sprite> Create(Texture2D* texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f);

    Texture2D* GetTexture() const { return _texture; }
    const Rect& GetRect() const { return _rect; }
    // The pivot in pixels from the rectangle's bottom-left corner.
    Vector2 Pivot() const { return {_pivot.x * _rect.width, _pivot.y * _rect.height}; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    Bounds GetBounds() const { return _mesh.GetBounds(); }
    Mesh& QuadMesh() { return _mesh; }

private:
    Sprite() = default;
    Texture2D* _texture = nullptr;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit = 100;
    Mesh _mesh;
};

} // namespace Zenvar::Engine
