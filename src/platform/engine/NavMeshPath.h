#pragma once

#include "platform/engine/Vector3.h"

#include <vector>

namespace Zenvar::Engine
{

enum class NavMeshPathStatus
{
    // From start to destination.
    PathComplete = 0,
    // Toward the destination, ending at the nearest reachable point.
    PathPartial = 1,
    // No path: an end is off the mesh or no mesh is built.
    PathInvalid = 2,
};

// A path as corners on the navigation mesh, from the start to the end. A corner may be
// the start of an off-mesh link, whose end is the next corner.
class NavMeshPath
{
public:
    const std::vector<Vector3>& Corners() const { return _corners; }
    NavMeshPathStatus Status() const { return _status; }
    // Whether the corner at `index` starts an off-mesh link.
    bool StartsLink(size_t index) const { return index < _linkStarts.size() && _linkStarts[index]; }
    void ClearCorners()
    {
        _corners.clear();
        _linkStarts.clear();
        _status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const
    {
        float length = 0;
        for (size_t i = 1; i < _corners.size(); ++i)
            length += Vector3::Distance(_corners[i - 1], _corners[i]);
        return length;
    }

private:
    friend class NavMesh;
    friend class NavMeshAgent;
    std::vector<Vector3> _corners;
    std::vector<bool> _linkStarts;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

} // namespace Zenvar::Engine
