#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// A sphere in the object's own space; its world radius grows with the largest axis of the
// object's scale.
class SphereCollider : public Collider
{
public:
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center) { _center = center; }
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

    Vector3 WorldCenter() const;
    float WorldRadius() const;
    Bounds WorldBounds() const override;

protected:
    std::optional<RaycastHit> RaycastShape(const Ray& ray, float maxDistance) const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
};

} // namespace Zenvar::Engine
