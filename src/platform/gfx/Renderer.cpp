/*
 * Keeps the list of enabled renderers that cameras walk, and works out their materials, world
 * bounds and draws. OnEnable and OnDisable move a renderer in and out of that list. The mesh comes
 * from the subclass's RenderMesh on each call, and a null one means no sub-meshes, a box of zero
 * size and no drawing.
 */
#include "platform/gfx/Renderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

namespace
{
std::vector<Renderer*>& Registry()
{
    // Built on first use, so it is ready whatever the order of static initialisation.
    static std::vector<Renderer*> renderers;
    return renderers;
}
} // namespace

// Visibility, registration and ownership of a material instance are not copied; the copy joins the
// registry at its own OnEnable.
Renderer::Renderer(const Renderer& other)
    : Component(other), _sharedMaterials(other._sharedMaterials), _block(other._block),
      _sortingLayer(other._sortingLayer), _sortingOrder(other._sortingOrder)
{
}

Renderer::~Renderer()
{
    if (_registered)
        std::erase(Registry(), this);
}

void Renderer::OnEnable()
{
    // A second entry would have cameras draw the renderer twice.
    if (!_registered)
    {
        Registry().push_back(this);
        _registered = true;
    }
}

void Renderer::OnDisable()
{
    if (_registered)
    {
        std::erase(Registry(), this);
        _registered = false;
    }
    _visible = false;
}

const std::vector<Renderer*>& Renderer::All()
{
    return Registry();
}

void Renderer::SetSharedMaterials(std::vector<Material*> materials)
{
    // The list is replaced first, as its first slot may point at the instance freed next.
    _sharedMaterials = std::move(materials);
    _instance.reset();
}

Material* Renderer::GetMaterial()
{
    if (!_instance)
    {
        Material* shared = SharedMaterial();
        if (!shared)
            return nullptr;
        // The copy takes over slot 0, so later draws use it while other renderers keep the shared
        // material.
        _instance = std::make_unique<Material>(*shared);
        _instance->SetName(shared->Name() + " (Instance)");
        if (_sharedMaterials.empty())
            _sharedMaterials.push_back(_instance.get());
        else
            _sharedMaterials[0] = _instance.get();
    }
    return _instance.get();
}

Matrix4x4 Renderer::RenderMatrix()
{
    return GetTransform().LocalToWorldMatrix();
}

int Renderer::SubMeshCount()
{
    Mesh* mesh = RenderMesh();
    return mesh ? mesh->SubMeshCount() : 0;
}

Material* Renderer::MaterialFor(int subMesh) const
{
    if (_sharedMaterials.empty())
        return nullptr;
    // With two materials, sub-mesh 5 gets index 1, the last.
    size_t i = std::min(static_cast<size_t>(subMesh), _sharedMaterials.size() - 1);
    return _sharedMaterials[i];
}

Bounds Renderer::GetBounds()
{
    Mesh* mesh = RenderMesh();
    if (!mesh)
        return Bounds(GetTransform().Position(), Vector3());
    // The local box's eight corners through the matrix.
    const Bounds& local = mesh->GetBounds();
    Matrix4x4 m = RenderMatrix();
    // Starting from inverted infinities lets the first corner set both ends.
    Vector3 mn(INFINITY, INFINITY, INFINITY), mx(-INFINITY, -INFINITY, -INFINITY);
    // The result encloses the turned box, so it can be larger: a square of half-width 1 turned by
    // 45 degrees gets about 1.41.
    for (int i = 0; i < 8; ++i)
    {
        Vector3 c = local.center + Vector3(i & 1 ? local.extents.x : -local.extents.x,
                                           i & 2 ? local.extents.y : -local.extents.y,
                                           i & 4 ? local.extents.z : -local.extents.z);
        Vector3 w = GfxMath::MultiplyPoint(m, c);
        mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
        mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
    }
    return Bounds::FromMinMax(mn, mx);
}

void Renderer::DrawWith(Material* material, int subMeshIndex)
{
    Mesh* mesh = RenderMesh();
    if (!mesh)
        return;
    Matrix4x4 matrix = RenderMatrix();
    const MaterialPropertyBlock* block = HasPropertyBlock() ? &_block : nullptr;
    // A negative index means every sub-mesh: -1 with three gives 0 to 2. An index past the end
    // draws nothing.
    int first = subMeshIndex < 0 ? 0 : subMeshIndex;
    int last = subMeshIndex < 0 ? mesh->SubMeshCount() - 1 : subMeshIndex;
    for (int i = first; i <= last && i < mesh->SubMeshCount(); ++i)
    {
        // A material passed in replaces the renderer's own for each sub-mesh drawn.
        Material* m = material ? material : MaterialFor(i);
        if (m)
            Graphics::DrawMeshNow(*mesh, matrix, *m, i, block);
    }
}

} // namespace Zenvar::Engine
