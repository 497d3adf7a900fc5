#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/NavMeshHit.h"
#include "platform/engine/NavMeshPath.h"

#include <memory>
#include <optional>
#include <vector>

namespace Zenvar::Engine
{

class NavMeshData;

// Queries over the built navigation meshes: nearest points and paths with an area mask.
// Areas: 0 "Walkable", 1 "Not Walkable" (left out of meshes), 2 "Jump"; up to 16 areas
// take part in masks. Main thread only.
class NavMesh
{
public:
    static constexpr int AllAreas = -1;
    static constexpr int WalkableArea = 0;
    static constexpr int NotWalkableArea = 1;
    static constexpr int JumpArea = 2;
    static constexpr int MaxAreas = 16;

    // The nearest point on a mesh within `maxDistance` of `source`.
    static std::optional<NavMeshHit> SamplePosition(Vector3 source, float maxDistance,
                                                    int areaMask = AllAreas);
    // Plans between two points near a mesh; false (and the path's status Invalid) when an
    // end is not on a mesh. A partial path ends at the reachable point nearest the target.
    static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);

    // The cost factor of walking through an area (1 at start).
    static float GetAreaCost(int area);
    static void SetAreaCost(int area, float cost);

    static int DataCount();
    static void RemoveAll();

private:
    friend class NavMeshData;
    friend class NavMeshSurface;
    friend class NavMeshAgent;
    static void Add(NavMeshData* data);
    static void Remove(NavMeshData* data);
    static const std::vector<NavMeshData*>& All();
};

} // namespace Zenvar::Engine
