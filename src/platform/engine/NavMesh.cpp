/*
 * Answers nearest-point and path queries with Detour over one process-wide list of registered
 * meshes and one table of area costs. The list holds plain pointers and owns nothing; a mesh takes
 * itself off in its destructor. A query builds a filter from the area mask and the current costs,
 * picks the closest polygon among the meshes, and then works on the mesh that polygon belongs to.
 * A path stays within one mesh, because its end is looked for only where its start was found.
 */
#include "platform/engine/NavMesh.h"

#include "platform/engine/NavMeshNative.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zenvar::Engine
{

namespace
{

// Limits both the polygon corridor and the corners of one path. A corridor cut off here does not
// end on the target polygon, so CalculatePath reports it as partial.
constexpr int MaxPolys = 512;

struct NavState
{
    std::vector<NavMeshData*> data;
    std::array<float, NavMesh::MaxAreas> costs;
    NavState() { costs.fill(1.0f); }
};

// Built on first use, so it does not depend on the order in which other static objects are
// constructed.
NavState& N()
{
    static NavState n;
    return n;
}

dtQueryFilter Filter(int areaMask)
{
    dtQueryFilter filter;
    // Polygon flags in Detour have 16 bits. AllAreas (-1) becomes 0xFFFF, and a mask of 5 admits
    // areas 0 and 2.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFF));
    filter.setExcludeFlags(0);
    for (int i = 0; i < NavMesh::MaxAreas; ++i)
        filter.setAreaCost(i, N().costs[static_cast<size_t>(i)]);
    return filter;
}

struct Nearest
{
    NavMeshData* data = nullptr;
    dtPolyRef ref = 0;
    Vector3 point;
    float distance = 0;
};

// The nearest polygon point of any mesh within a box of `extents` around `p`.
std::optional<Nearest> FindNearest(Vector3 p, Vector3 extents, const dtQueryFilter& filter,
                                   NavMeshData* only = nullptr)
{
    std::optional<Nearest> best;
    const float center[3] = {p.x, p.y, p.z};
    const float half[3] = {extents.x, extents.y, extents.z};
    for (NavMeshData* data : N().data)
    {
        if (only && data != only)
            continue;
        dtPolyRef ref = 0;
        float nearest[3];
        // Detour also reports success when the box holds no polygon, and then leaves ref at 0, so
        // both are checked.
        if (dtStatusFailed(data->GetNative().query->findNearestPoly(center, half, &filter, &ref, nearest)) ||
            !ref)
            continue;
        Vector3 point{nearest[0], nearest[1], nearest[2]};
        float distance = Vector3::Distance(point, p);
        if (!best || distance < best->distance)
            best = Nearest{data, ref, point, distance};
    }
    return best;
}

} // namespace

NavMeshData::NavMeshData(std::unique_ptr<Native> native, Bounds sourceBounds)
    : _native(std::move(native)), _sourceBounds(sourceBounds)
{
}

NavMeshData::~NavMeshData()
{
    // Runs before _native is destroyed, so queries no longer find the mesh when its Detour objects
    // go. Does nothing if the mesh was not registered.
    NavMesh::Remove(this);
}

int NavMeshData::PolygonCount() const
{
    const dtNavMesh* mesh = _native->mesh;
    int count = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        // The loop goes over tile slots; an unused slot has no header.
        if (tile && tile->header)
            count += tile->header->polyCount;
    }
    return count;
}

void NavMesh::Add(NavMeshData* data)
{
    auto& list = N().data;
    if (std::find(list.begin(), list.end(), data) == list.end())
        list.push_back(data);
}

void NavMesh::Remove(NavMeshData* data)
{
    auto& list = N().data;
    list.erase(std::remove(list.begin(), list.end(), data), list.end());
}

const std::vector<NavMeshData*>& NavMesh::All()
{
    return N().data;
}

int NavMesh::DataCount()
{
    return static_cast<int>(N().data.size());
}

void NavMesh::RemoveAll()
{
    N().data.clear();
}

float NavMesh::GetAreaCost(int area)
{
    return area >= 0 && area < MaxAreas ? N().costs[static_cast<size_t>(area)] : 1.0f;
}

void NavMesh::SetAreaCost(int area, float cost)
{
    // Costs below 1 are ignored, as is NaN. Detour estimates the rest of a path by its straight
    // length, which would be too high if an area cost less than 1.
    if (area >= 0 && area < MaxAreas && cost >= 1)
        N().costs[static_cast<size_t>(area)] = cost;
}

std::optional<NavMeshHit> NavMesh::SamplePosition(Vector3 source, float maxDistance, int areaMask)
{
    // Written as a negation so that NaN is turned away as well.
    if (!(maxDistance > 0))
        return std::nullopt;
    dtQueryFilter filter = Filter(areaMask);
    auto nearest = FindNearest(source, {maxDistance, maxDistance, maxDistance}, filter);
    // The search box is a cube, so its corners lie farther off than maxDistance: with 2, a point
    // offset by 1.5 on each axis is in the box but 2.6 away.
    if (!nearest || nearest->distance > maxDistance)
        return std::nullopt;
    NavMeshHit hit;
    hit.position = nearest->point;
    hit.distance = nearest->distance;
    unsigned char area = 0;
    nearest->data->GetNative().mesh->getPolyArea(nearest->ref, &area);
    hit.area = area;
    hit.mask = 1 << area;
    return hit;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path)
{
    path.ClearCorners();
    dtQueryFilter filter = Filter(areaMask);
    // Ends are looked for close to the mesh: within a step across and a body height up or down.
    const Vector3 extents{1.0f, 2.0f, 1.0f};
    auto start = FindNearest(source, extents, filter);
    if (!start)
        return false;
    // Polygon references mean something only within their own mesh, so the end must come from the
    // start's mesh.
    auto end = FindNearest(target, extents, filter, start->data);
    if (!end)
        return false;
    dtNavMeshQuery* query = start->data->GetNative().query;
    const float s[3] = {start->point.x, start->point.y, start->point.z};
    const float e[3] = {end->point.x, end->point.y, end->point.z};
    dtPolyRef polys[MaxPolys];
    int polyCount = 0;
    dtStatus status = query->findPath(start->ref, end->ref, s, e, &filter, polys, &polyCount, MaxPolys);
    if (dtStatusFailed(status) || polyCount == 0)
        return false;
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != end->ref;
    float goal[3] = {e[0], e[1], e[2]};
    if (partial)
    {
        // The reachable point nearest the target, on the last polygon of the corridor.
        query->closestPointOnPoly(polys[polyCount - 1], e, goal, nullptr);
    }
    float corners[MaxPolys * 3];
    unsigned char flags[MaxPolys];
    dtPolyRef refs[MaxPolys];
    int cornerCount = 0;
    // Pulls the corridor tight into corners; s and goal must lie on its first and last polygons.
    status = query->findStraightPath(s, goal, polys, polyCount, corners, flags, refs, &cornerCount, MaxPolys);
    if (dtStatusFailed(status) || cornerCount == 0)
        return false;
    for (int i = 0; i < cornerCount; ++i)
    {
        path._corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
        path._linkStarts.push_back((flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0);
    }
    path._status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

} // namespace Zenvar::Engine
