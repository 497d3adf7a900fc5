#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace Zenvar::Engine
{

class Transform;

// A connection between two points of the mesh that is not walked on the surface (a jump,
// a drop). Surfaces built after it is placed include it between the two transforms.
class OffMeshLink : public Component
{
public:
    Transform* StartTransform() const { return _start.Get(); }
    void SetStartTransform(Transform* start) { _start = start; }
    Transform* EndTransform() const { return _end.Get(); }
    void SetEndTransform(Transform* end) { _end = end; }
    bool BiDirectional() const { return _biDirectional; }
    void SetBiDirectional(bool both) { _biDirectional = both; }
    // The area it counts as (2, "Jump", at start).
    int Area() const { return _area; }
    void SetArea(int area) { _area = area; }

private:
    ObjectRef<Transform> _start;
    ObjectRef<Transform> _end;
    bool _biDirectional = true;
    int _area = 2;
};

} // namespace Zenvar::Engine
