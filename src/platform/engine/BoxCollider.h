#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Vector3.h"

namespace Zenvar::Engine
{

// A box in the object's own space, turned and scaled with it.
class BoxCollider : public Collider
{
public:
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center) { _center = center; }
    Vector3 Size() const { return _size; }
    void SetSize(Vector3 size) { _size = size; }

    Bounds WorldBounds() const override;

protected:
    std::optional<RaycastHit> RaycastShape(const Ray& ray, float maxDistance) const override;

private:
    Vector3 _center;
    Vector3 _size = Vector3::One();
};

} // namespace Zenvar::Engine
