#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"

#include <memory>
#include <optional>

namespace Zenvar::Engine
{

class NavMeshData;

// Which objects a surface collects geometry from.
enum class CollectObjects
{
    // Every active object of the loaded scenes.
    All = 0,
    // The surface's own object and everything under it.
    Children = 2,
};

// Builds a navigation mesh from the physics colliders of the objects it collects, on the
// layers of its mask, for one kind of agent. The mesh is in the queries while the surface
// is enabled.
class NavMeshSurface : public Component
{
public:
    NavMeshSurface() = default;
    // A copy has the settings; it builds a mesh of its own.
    NavMeshSurface(const NavMeshSurface& other);
    ~NavMeshSurface() override;

    CollectObjects GetCollectObjects() const { return _collect; }
    void SetCollectObjects(CollectObjects collect) { _collect = collect; }
    int LayerMask() const { return _layerMask; }
    void SetLayerMask(int mask) { _layerMask = mask; }
    // Regions smaller than this (square units) are dropped.
    float MinRegionArea() const { return _minRegionArea; }
    void SetMinRegionArea(float area) { _minRegionArea = area; }
    // Geometry outside this box is left out; none: the box of all the geometry.
    const std::optional<Bounds>& BuildBounds() const { return _buildBounds; }
    void SetBuildBounds(std::optional<Bounds> bounds) { _buildBounds = bounds; }
    int DefaultArea() const { return _defaultArea; }
    void SetDefaultArea(int area) { _defaultArea = area; }

    float AgentRadius() const { return _agentRadius; }
    void SetAgentRadius(float radius) { _agentRadius = radius; }
    float AgentHeight() const { return _agentHeight; }
    void SetAgentHeight(float height) { _agentHeight = height; }
    float AgentClimb() const { return _agentClimb; }
    void SetAgentClimb(float climb) { _agentClimb = climb; }
    float AgentSlope() const { return _agentSlope; }
    void SetAgentSlope(float degrees) { _agentSlope = degrees; }
    float VoxelSize() const { return _voxelSize; }
    void SetVoxelSize(float size) { _voxelSize = size; }

    // Collects and builds; false (with a warning) when there is nothing walkable.
    bool BuildNavMesh();
    void RemoveData();
    // The built mesh, or null.
    NavMeshData* Data() const { return _data.get(); }
    // The box of the geometry the mesh was built from.
    Bounds SourceBounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    CollectObjects _collect = CollectObjects::All;
    int _layerMask = LayerMask::Everything;
    float _minRegionArea = 2;
    std::optional<Bounds> _buildBounds;
    int _defaultArea = 0;
    float _agentRadius = 0.5f;
    float _agentHeight = 2;
    float _agentClimb = 0.4f;
    float _agentSlope = 45;
    float _voxelSize = 0.1666667f;
    std::shared_ptr<NavMeshData> _data;
};

} // namespace Zenvar::Engine
