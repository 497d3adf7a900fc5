#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ray.h"
#include "platform/engine/RaycastHit.h"

#include <optional>

namespace Zenvar::Engine
{

class Rigidbody;

// A shape that rays hit and that takes part in trigger contacts while its object is
// active and it is enabled.
class Collider : public Component
{
public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger) { _isTrigger = trigger; }

    // The world box around the shape.
    virtual Bounds WorldBounds() const = 0;
    // This collider alone against a ray; no layer or trigger filtering.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const;

    // The body the collider moves with: on its object or the nearest above it.
    Rigidbody* AttachedRigidbody() const;

protected:
    Collider() = default;
    Collider(const Collider&) = default;

    // In the shape's own terms: the hit's distance along the world ray and its details.
    virtual std::optional<RaycastHit> RaycastShape(const Ray& ray, float maxDistance) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    bool _isTrigger = false;
};

} // namespace Zenvar::Engine
