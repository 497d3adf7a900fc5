#pragma once

#include "platform/engine/Component.h"

namespace Zenvar::Engine
{

// Marks an object as one that moves: trigger contacts are looked for only between
// colliders of which at least one belongs to an object with a body (on it or above it).
// Bodies here are moved by their transforms; there is no simulated dynamics.
class Rigidbody : public Component
{
public:
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic) { _isKinematic = kinematic; }

private:
    bool _isKinematic = true;
};

} // namespace Zenvar::Engine
