#pragma once

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

class Collider;
class Transform;

// Where a ray met a collider. For mesh colliders the triangle and the barycentric
// coordinate of the hit in it are known, and with them the texture coordinate.
struct RaycastHit
{
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    int triangleIndex = -1;
    Vector3 barycentricCoordinate;
    Vector2 textureCoord;

    Transform* GetTransform() const;
};

} // namespace Zenvar::Engine
