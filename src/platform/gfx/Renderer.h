#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/gfx/IDrawableRenderer.h"
#include "platform/gfx/MaterialPropertyBlock.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{

class Camera;
class Material;
class Mesh;

// A component that draws a mesh with its materials (one per sub-mesh; the last one
// repeats). Subclasses say which mesh and matrix: a mesh filter's mesh, a skinned mesh,
// a sprite's quad, particles, or a skeleton's mesh made each frame (derive and
// override `RenderMesh`). Enabled renderers on active objects are what cameras draw.
class Renderer : public Component, public IDrawableRenderer
{
public:
    ~Renderer() override;

    const std::vector<Material*>& SharedMaterials() const { return _sharedMaterials; }
    void SetSharedMaterials(std::vector<Material*> materials);
    Material* SharedMaterial() const { return _sharedMaterials.empty() ? nullptr : _sharedMaterials[0]; }
    void SetSharedMaterial(Material* material) { SetSharedMaterials({material}); }
    // This renderer's own copy of its first material, made on first use.
    Material* GetMaterial();

    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return _block; }
    bool HasPropertyBlock() const { return !_block.IsEmpty(); }

    int SortingLayerValue() const { return _sortingLayer; }
    void SetSortingLayerValue(int value) { _sortingLayer = value; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // World-space bounds of what it draws.
    virtual Bounds GetBounds();
    // Whether a camera drew it in its last render.
    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    // Before a camera draws it (billboards face the camera here).
    virtual void OnWillRenderObject(const Camera&) {}
    virtual Mesh* RenderMesh() = 0;
    virtual Matrix4x4 RenderMatrix();
    int SubMeshCount();
    Material* MaterialFor(int subMesh) const;

    // Draws with the current view and projection.
    void DrawWith(Material* material, int subMeshIndex) override;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& All();

protected:
    Renderer() = default;
    Renderer(const Renderer& other);
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Material*> _sharedMaterials;
    std::unique_ptr<Material> _instance;
    MaterialPropertyBlock _block;
    int _sortingLayer = 0;
    int _sortingOrder = 0;
    bool _visible = false;
    bool _registered = false;
};

} // namespace Zenvar::Engine
