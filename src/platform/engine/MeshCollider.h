#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/CollisionMesh.h"

#include <memory>

namespace Zenvar::Engine
{

// Triangles in the object's own space. Rays hit front faces only (unless the physics
// settings ask for back faces too) and report the triangle, the barycentric coordinate and
// the texture coordinate of the hit. For trigger contacts the mesh counts as its box.
class MeshCollider : public Collider
{
public:
    const std::shared_ptr<const CollisionMesh>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) { _mesh = std::move(mesh); }
    bool Convex() const { return _convex; }
    void SetConvex(bool convex) { _convex = convex; }

    Bounds WorldBounds() const override;

protected:
    std::optional<RaycastHit> RaycastShape(const Ray& ray, float maxDistance) const override;

private:
    std::shared_ptr<const CollisionMesh> _mesh;
    bool _convex = false;
};

} // namespace Zenvar::Engine
