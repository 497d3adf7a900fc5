/*
 * Builds a sprite as a flat quad mesh over a rectangle of a texture, after checking that the
 * rectangle is not empty and lies within the texture, which is kept by pointer.
 */
#include "platform/gfx/Sprite.h"

#include "platform/base/Exceptions.h"
#include "platform/gfx/Texture2D.h"

namespace Zenvar::Engine
{

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    if (!texture)
        throw ArgumentNullException("texture");
    if (pixelsPerUnit <= 0)
        throw ArgumentException("Pixels per unit must be positive");
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.xMax() > texture->Width() ||
        rect.yMax() > texture->Height())
        throw ArgumentException("Could not create sprite: the rectangle lies outside the texture");
    std::unique_ptr<Sprite> sprite(new Sprite());
    sprite->_texture = texture;
    sprite->_rect = rect;
    sprite->_pivot = pivot;
    sprite->_pixelsPerUnit = pixelsPerUnit;
    sprite->SetName(texture->Name());

    // The pivot is a fraction of the rectangle and lands on the origin. A 100 by 50 rectangle with
    // pivot (0.5, 0.5) at 100 pixels per unit spans x -0.5 to 0.5 and y -0.25 to 0.25.
    const float x0 = -pivot.x * rect.width / pixelsPerUnit, y0 = -pivot.y * rect.height / pixelsPerUnit;
    const float x1 = x0 + rect.width / pixelsPerUnit, y1 = y0 + rect.height / pixelsPerUnit;
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    Vector3 v[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    Vector2 uv[] = {{rect.x / w, rect.y / h},
                    {rect.xMax() / w, rect.y / h},
                    {rect.xMax() / w, rect.yMax() / h},
                    {rect.x / w, rect.yMax() / h}};
    // Both triangles share the diagonal from corner 0 to corner 2; positions and UVs list the
    // corners in the same order.
    int tri[] = {0, 1, 2, 0, 2, 3};
    sprite->_mesh.SetName(sprite->Name());
    sprite->_mesh.SetVertices(v);
    sprite->_mesh.SetUVs(0, uv);
    sprite->_mesh.SetTriangles(tri);
    return sprite;
}

} // namespace Zenvar::Engine
