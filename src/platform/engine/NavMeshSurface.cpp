/*
 * Builds a navigation mesh from the colliders and off-mesh links of the scene and publishes it
 * through NavMesh. BuildNavMesh walks the objects, gathers world-space triangles with an area
 * each, and has Recast turn them into voxels, regions, contours and polygons. Detour then packs
 * those polygons and the links into a single tile with a query object. The result lives in _data,
 * which is registered while the surface is enabled. A failed step logs a warning and returns
 * false, leaving the surface without a mesh.
 */
#include "platform/engine/NavMeshSurface.h"

#include "platform/engine/BoxCollider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/MeshCollider.h"
#include "platform/engine/NavMesh.h"
#include "platform/engine/NavMeshModifier.h"
#include "platform/engine/NavMeshNative.h"
#include "platform/engine/OffMeshLink.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SphereCollider.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

// Triangles in world space with a Recast area id each (0: not walkable).
struct Geometry
{
    // Flat x, y, z values, three fresh vertices per triangle with no sharing, so triangles simply
    // counts upward. The areas list runs parallel, one entry per triangle.
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    // Starts inside out, so that the first vertex added sets both min and max.
    Vector3 min{Physics::Infinity, Physics::Infinity, Physics::Infinity};
    Vector3 max{-Physics::Infinity, -Physics::Infinity, -Physics::Infinity};

    void Add(const CollisionMesh& mesh, const Matrix4x4& toWorld, int area, float walkableCos,
             const std::optional<Bounds>& clip)
    {
        size_t vertexCount = mesh.vertices.size();
        // An incomplete triple at the end of the index list is left out, and so are triangles with
        // an index outside the vertex list.
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        {
            int32_t idx[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
            if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0 || static_cast<size_t>(idx[0]) >= vertexCount ||
                static_cast<size_t>(idx[1]) >= vertexCount || static_cast<size_t>(idx[2]) >= vertexCount)
                continue;
            Vector3 w[3];
            for (int k = 0; k < 3; ++k)
                w[k] = toWorld.MultiplyPoint3x4(mesh.vertices[static_cast<size_t>(idx[k])]);
            // Compares boxes only and keeps or drops whole triangles. A kept triangle may stick
            // out of the clip box, and so may min and max; BuildNavMesh cuts the grid to size
            // later.
            if (clip)
            {
                Vector3 tmin = Vector3::Min(w[0], Vector3::Min(w[1], w[2]));
                Vector3 tmax = Vector3::Max(w[0], Vector3::Max(w[1], w[2]));
                Vector3 cmin = clip->Min(), cmax = clip->Max();
                if (tmax.x < cmin.x || tmin.x > cmax.x || tmax.y < cmin.y || tmin.y > cmax.y ||
                    tmax.z < cmin.z || tmin.z > cmax.z)
                    continue;
            }
            // Front faces wind clockwise seen from the front: e1 x e2 points out of them.
            Vector3 normal = Vector3::Cross(w[1] - w[0], w[2] - w[0]).Normalized();
            int base = static_cast<int>(vertices.size() / 3);
            for (auto& v : w)
            {
                vertices.insert(vertices.end(), {v.x, v.y, v.z});
                min = Vector3::Min(min, v);
                max = Vector3::Max(max, v);
            }
            triangles.insert(triangles.end(), {base, base + 1, base + 2});
            // For a slope limit of 45 degrees walkableCos is 0.7071, so a floor (normal.y = 1)
            // passes and a wall (0) does not. Triangles that fail are still added, because they
            // block the way.
            bool walkable = area != NavMesh::NotWalkableArea && normal.y >= walkableCos;
            // Shifted by one because Recast keeps 0 for unwalkable, while area 0 here is walkable:
            // area 0 is stored as 1 and area 2 as 3.
            areas.push_back(walkable ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA);
        }
    }
};

// Gives a collider's triangles in its own space. A sphere is replaced by the cube around it, and a
// mesh collider without a mesh, or a collider of another kind, yields an empty mesh that adds
// nothing.
CollisionMesh MeshOf(const Collider& c)
{
    if (auto* box = dynamic_cast<const BoxCollider*>(&c))
        return CollisionMesh::Box(box->Center(), box->Size());
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
    {
        float d = sphere->Radius() * 2;
        return CollisionMesh::Box(sphere->Center(), {d, d, d});
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&c); mesh && mesh->SharedMesh())
        return *mesh->SharedMesh();
    return {};
}

// A link's world positions as they were at the time of the build; moving its end objects later has
// no effect until the next build.
struct Link
{
    Vector3 start, end;
    bool both;
    int area;
};

// Visits an object before its children. The area and the ignored flag are passed by value, so a
// modifier affects its own subtree and not its siblings. A deeper modifier can replace the area
// again but cannot undo ignored. An inactive object hides everything below it, while an ignored
// one is still visited, with the flag set.
template <class F> void Walk(GameObject& go, int area, bool ignored, const F& visit)
{
    if (!go.ActiveInHierarchy())
        return;
    if (auto* modifier = go.GetComponent<NavMeshModifier>(); modifier && modifier->IsActiveAndEnabled())
    {
        if (modifier->IgnoreFromBuild())
            ignored = true;
        if (modifier->OverrideArea())
            area = modifier->Area();
    }
    visit(go, area, ignored);
    Transform& t = go.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        Walk(t.GetChild(i).GetGameObject(), area, ignored, visit);
}

// Owns a Recast object and releases it with the matching free function, which covers the early
// returns of BuildNavMesh. It must not be copied, as both copies would free the same pointer.
template <class T> struct RecastPtr
{
    T* p;
    void (*free)(T*);
    ~RecastPtr()
    {
        if (p)
            free(p);
    }
};

} // namespace

// Copies the build settings but not _data, so the copy has no mesh until it is built itself.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& other)
    : Component(other), _collect(other._collect), _layerMask(other._layerMask),
      _minRegionArea(other._minRegionArea), _buildBounds(other._buildBounds),
      _defaultArea(other._defaultArea), _agentRadius(other._agentRadius), _agentHeight(other._agentHeight),
      _agentClimb(other._agentClimb), _agentSlope(other._agentSlope), _voxelSize(other._voxelSize)
{
}

NavMeshSurface::~NavMeshSurface() = default;

void NavMeshSurface::OnEnable()
{
    // Disabling takes the mesh off the list but keeps it, so enabling again needs no new build.
    if (_data)
        NavMesh::Add(_data.get());
}

void NavMeshSurface::OnDisable()
{
    if (_data)
        NavMesh::Remove(_data.get());
}

void NavMeshSurface::RemoveData()
{
    // If this was the last owner, the destructor of NavMeshData also takes the mesh off the list.
    _data.reset();
}

Bounds NavMeshSurface::SourceBounds() const
{
    return _data ? _data->SourceBounds() : Bounds();
}

bool NavMeshSurface::BuildNavMesh()
{
    // The old mesh goes first, so a build that fails does not leave it in use.
    RemoveData();
    float walkableCos = std::cos(_agentSlope * Mathf::Deg2Rad);
    Geometry geometry;
    std::vector<Link> links;
    auto visit = [&](GameObject& go, int area, bool ignored)
    {
        // The layer mask and the ignored flag apply to colliders only; links are gathered from
        // every visited object, provided both ends are set.
        if (!ignored && (_layerMask & (1 << go.Layer())))
            for (auto* collider : go.GetComponents<Collider>())
                if (collider->IsActiveAndEnabled() && !collider->IsTrigger())
                    geometry.Add(MeshOf(*collider), collider->GetTransform().LocalToWorldMatrix(), area,
                                 walkableCos, _buildBounds);
        for (auto* link : go.GetComponents<OffMeshLink>())
            if (link->IsActiveAndEnabled() && link->StartTransform() && link->EndTransform())
                links.push_back({link->StartTransform()->Position(), link->EndTransform()->Position(),
                                 link->BiDirectional(), link->Area()});
    };
    if (_collect == CollectObjects::Children)
        Walk(GetGameObject(), _defaultArea, false, visit);
    else
        for (int s = 0; s < SceneManager::SceneCount(); ++s)
            for (GameObject* root : SceneManager::GetSceneAt(s).GetRootGameObjects())
                Walk(*root, _defaultArea, false, visit);

    if (geometry.triangles.empty())
    {
        Debug::LogWarning("NavMeshSurface: no geometry to build a navigation mesh from");
        return false;
    }

    Vector3 bmin = geometry.min, bmax = geometry.max;
    // Triangles that only partly overlap the build box would otherwise stretch the grid beyond it.
    if (_buildBounds)
    {
        bmin = Vector3::Max(bmin, _buildBounds->Min());
        bmax = Vector3::Min(bmax, _buildBounds->Max());
    }
    // Room above the highest walkable surface for an agent to stand.
    bmax.y += _agentHeight;

    // Recast counts in cells of cs across and ch up. With a voxel size of 0.25, ch is 0.125: an
    // agent height of 2 gives 16 cells, a climb of 0.4 gives 3.2 and is cut to 3, and a radius of
    // 0.6 gives 2.4 and is raised to 3. Rounding height and radius up and climb down keeps the
    // mesh within what the agent can manage.
    rcConfig cfg{};
    cfg.cs = _voxelSize;
    cfg.ch = _voxelSize * 0.5f;
    cfg.walkableSlopeAngle = _agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(_agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(_agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(_agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells, hence the division by the square of the cell size: at 0.25 an
    // area of 2 becomes 32 cells.
    cfg.minRegionArea = static_cast<int>(std::ceil(_minRegionArea / (cfg.cs * cfg.cs)));
    cfg.mergeRegionArea = static_cast<int>(std::ceil(20.0f / (cfg.cs * cfg.cs)));
    // Detour accepts at most 6 vertices per polygon, so a larger value would make
    // dtCreateNavMeshData fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    const float lo[3] = {bmin.x, bmin.y, bmin.z};
    const float hi[3] = {bmax.x, bmax.y, bmax.z};
    rcVcopy(cfg.bmin, lo);
    rcVcopy(cfg.bmax, hi);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Happens when the build box and the geometry's bounds do not overlap, or when the extent
    // across is under half a voxel and rounds to nothing.
    if (cfg.width <= 0 || cfg.height <= 0)
    {
        Debug::LogWarning("NavMeshSurface: the build box is empty");
        return false;
    }

    rcContext ctx(false);
    RecastPtr<rcHeightfield> solid{rcAllocHeightfield(), rcFreeHeightField};
    int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    if (!solid.p ||
        !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, geometry.vertices.data(), vertexCount, geometry.triangles.data(),
                              geometry.areas.data(), triangleCount, *solid.p, cfg.walkableClimb))
    {
        Debug::LogWarning("NavMeshSurface: the geometry could not be rasterised");
        return false;
    }
    // The order matters: this filter can make low obstacles walkable again, while the next two
    // only take walkability away. Run last, it could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

    RecastPtr<rcCompactHeightfield> chf{rcAllocCompactHeightfield(), rcFreeCompactHeightfield};
    RecastPtr<rcContourSet> contours{rcAllocContourSet(), rcFreeContourSet};
    RecastPtr<rcPolyMesh> polys{rcAllocPolyMesh(), rcFreePolyMesh};
    RecastPtr<rcPolyMeshDetail> detail{rcAllocPolyMeshDetail(), rcFreePolyMeshDetail};
    // The stages run in the order of the || chain, each reading what earlier ones wrote, and the
    // first failure skips the rest. Eroding comes before the regions so that the mesh keeps the
    // agent's radius away from walls, and the regions need the distance field.
    if (!chf.p || !contours.p || !polys.p || !detail.p ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p) || !rcBuildDistanceField(&ctx, *chf.p) ||
        !rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours.p) ||
        !rcBuildPolyMesh(&ctx, *contours.p, cfg.maxVertsPerPoly, *polys.p) ||
        !rcBuildPolyMeshDetail(&ctx, *polys.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *detail.p))
    {
        Debug::LogWarning("NavMeshSurface: the navigation mesh could not be built");
        return false;
    }
    if (polys.p->npolys == 0)
    {
        Debug::LogWarning("NavMeshSurface: nothing walkable in the geometry");
        return false;
    }
    // Recast area ids are the engine's areas plus one; polygons carry the area itself and
    // its mask bit as their flags.
    for (int i = 0; i < polys.p->npolys; ++i)
    {
        // An area 2 polygon arrives as 3 and leaves as area 2 with flag 4, the bit that an area
        // mask is tested against in path and point queries.
        int area = polys.p->areas[i] == RC_NULL_AREA ? 0 : polys.p->areas[i] - 1;
        polys.p->areas[i] = static_cast<unsigned char>(area);
        polys.p->flags[i] = static_cast<unsigned short>(1u << (area & 15));
    }

    // The create parameters below only point into these arrays, so they must live, unchanged,
    // until dtCreateNavMeshData returns.
    std::vector<float> linkVerts, linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    for (size_t i = 0; i < links.size(); ++i)
    {
        auto& l = links[i];
        linkVerts.insert(linkVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        // Detour ties a link's end to the mesh only if a polygon lies within this radius across,
        // so ends placed farther off stay unconnected.
        linkRadii.push_back(_agentRadius);
        linkFlags.push_back(static_cast<unsigned short>(1u << (l.area & 15)));
        linkAreas.push_back(static_cast<unsigned char>(l.area));
        // A direction of 0 allows travel from start to end only.
        linkDirs.push_back(l.both ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(static_cast<unsigned int>(i + 1));
    }

    dtNavMeshCreateParams params{};
    params.verts = polys.p->verts;
    params.vertCount = polys.p->nverts;
    params.polys = polys.p->polys;
    params.polyAreas = polys.p->areas;
    params.polyFlags = polys.p->flags;
    params.polyCount = polys.p->npolys;
    params.nvp = polys.p->nvp;
    params.detailMeshes = detail.p->meshes;
    params.detailVerts = detail.p->verts;
    params.detailVertsCount = detail.p->nverts;
    params.detailTris = detail.p->tris;
    params.detailTriCount = detail.p->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirs.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(links.size());
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = _agentHeight;
    params.walkableRadius = _agentRadius;
    params.walkableClimb = _agentClimb;
    // Polygon vertices are whole cells counted from this corner, so bmin, cs and ch must be those
    // the polygons were built with.
    rcVcopy(params.bmin, polys.p->bmin);
    rcVcopy(params.bmax, polys.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
    {
        Debug::LogWarning("NavMeshSurface: the navigation data could not be made");
        return false;
    }
    auto native = std::make_unique<NavMeshData::Native>();
    native->mesh = dtAllocNavMesh();
    native->query = dtAllocNavMeshQuery();
    // DT_TILE_FREE_DATA hands navData over to the mesh, which then frees it together with its
    // tile.
    if (!native->mesh || !native->query ||
        dtStatusFailed(native->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA)))
    {
        if (native->mesh == nullptr || !native->mesh->getTileAt(0, 0, 0))
            dtFree(navData);
        Debug::LogWarning("NavMeshSurface: the navigation mesh could not be loaded");
        return false;
    }
    // The number is the limit of search nodes. A search that runs out of them gives a partial
    // path.
    if (dtStatusFailed(native->query->init(native->mesh, 2048)))
    {
        Debug::LogWarning("NavMeshSurface: the navigation query could not be made");
        return false;
    }
    // Records the bounds of the gathered triangles, without the cut to the build box or the
    // headroom added above.
    _data = std::make_shared<NavMeshData>(std::move(native), Bounds::FromMinMax(geometry.min, geometry.max));
    // A disabled surface keeps the new mesh to itself until OnEnable registers it.
    if (IsActiveAndEnabled())
        NavMesh::Add(_data.get());
    return true;
}

} // namespace Zenvar::Engine
