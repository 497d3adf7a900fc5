/*
 * Turns the current pose of a skeleton view into one mesh plus a list of materials, one per
 * sub-mesh. Update moves the animation on, and LateUpdate then rebuilds the mesh from the
 * resulting pose through UpdateMesh, which SetSkeletonView also calls so that a new view shows at
 * once. Each rebuild starts from empty lists, so apart from the scratch buffer's capacity no
 * geometry carries over between frames.
 */
#include "platform/skeleton/SkeletonRenderer.h"

#include "platform/engine/Time.h"
#include "platform/gfx/Mesh.h"
#include "platform/skeleton/AtlasPage.h"
#include "platform/skeleton/AtlasRegion.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonView.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Skeletal
{

namespace
{

uint8_t Channel(float value)
{
    // Clamping first keeps a product above 1 from wrapping round in the byte. Rounding is to
    // nearest, so 0.5 gives 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

Engine::Material* MaterialOf(const AtlasRegion* region)
{
    // The page's renderer object must really be an Engine::Material, as the cast does not check
    // it. A missing region or page gives a null material, and its geometry is still added.
    return region != nullptr && region->Page != nullptr ? static_cast<Engine::Material*>(region->Page->RendererObject)
                                                        : nullptr;
}

} // namespace

SkeletonRenderer::SkeletonRenderer() : _mesh(std::make_unique<Engine::Mesh>()) {}

// Defined here because the header only forward-declares Engine::Mesh, and unique_ptr needs the
// complete type to delete it.
SkeletonRenderer::~SkeletonRenderer() = default;

void SkeletonRenderer::SetSkeletonView(std::shared_ptr<SkeletonView> view)
{
    _view = std::move(view);
    UpdateMesh();
}

void SkeletonRenderer::Update()
{
    // With advancing turned off, the view's owner has to update it, but LateUpdate still rebuilds
    // the mesh every frame.
    if (_view && _advance)
        _view->Update(Engine::Time::DeltaTime());
}

void SkeletonRenderer::LateUpdate()
{
    UpdateMesh();
}

Engine::Mesh* SkeletonRenderer::RenderMesh()
{
    return _mesh.get();
}

void SkeletonRenderer::UpdateMesh()
{
    std::vector<Engine::Vector3> vertices;
    std::vector<Engine::Vector2> uvs;
    std::vector<Engine::Color32> colors;
    std::vector<std::vector<int>> subMeshes;
    std::vector<Engine::Material*> materials;
    if (_view)
    {
        const Skeleton& skeleton = _view->Skeleton();
        float z = 0;
        for (const Slot* slot : skeleton.DrawOrder())
        {
            const auto& attachment = slot->Attachment();
            // An empty slot adds no vertices and takes no depth step either.
            if (!attachment)
                continue;
            const float* uv = nullptr;
            const uint16_t* triangles = nullptr;
            size_t triangleCount = 0;
            int vertexCount = 0;
            Color tint;
            AtlasRegion* region = nullptr;
            // Two triangles that share the diagonal between corners 0 and 2.
            static const uint16_t quad[] = {0, 1, 2, 2, 3, 0};
            if (attachment->Type() == AttachmentType::Region)
            {
                const auto& r = static_cast<const RegionAttachment&>(*attachment);
                _scratch.resize(8);
                r.ComputeWorldVertices(slot->Bone(), _scratch.data());
                uv = r.UVs().data();
                triangles = quad;
                triangleCount = 6;
                vertexCount = 4;
                tint = r.Color;
                region = r.RendererObject;
            }
            else
            {
                const auto& m = static_cast<const MeshAttachment&>(*attachment);
                // The vertex loop reads UVs through a raw pointer, so a mesh with fewer UV values
                // than world vertex floats is left out.
                if (m.UVs().size() < static_cast<size_t>(m.WorldVerticesLength))
                    continue;
                _scratch.resize(m.WorldVerticesLength);
                m.ComputeWorldVertices(skeleton, *slot, _scratch.data());
                uv = m.UVs().data();
                triangles = m.Triangles.data();
                triangleCount = m.Triangles.size();
                vertexCount = m.VertexCount();
                tint = m.Color;
                region = m.RendererObject;
            }
            Engine::Material* material = MaterialOf(region);
            // Only the last material is compared, because joining an earlier sub-mesh would break
            // the draw order: pages A, A, B, A give three sub-meshes. The test for empty lets a
            // first attachment with a null material open a sub-mesh too.
            if (materials.empty() || materials.back() != material)
            {
                materials.push_back(material);
                subMeshes.emplace_back();
            }
            const Color& s = skeleton.Color;
            const Color& c = slot->Color;
            const Engine::Color32 color(Channel(s.R * c.R * tint.R), Channel(s.G * c.G * tint.G),
                                        Channel(s.B * c.B * tint.B), Channel(s.A * c.A * tint.A));
            // Triangle indices count from the attachment's own first vertex. After one region base
            // is 4, so the next quad becomes 4, 5, 6, 6, 7, 4.
            const int base = static_cast<int>(vertices.size());
            for (int i = 0; i < vertexCount; ++i)
            {
                vertices.push_back({_scratch[i * 2], _scratch[i * 2 + 1], z});
                // The atlas's v runs down the page; textures are uploaded rows bottom-up.
                uvs.push_back({uv[i * 2], 1 - uv[i * 2 + 1]});
                colors.push_back(color);
            }
            for (size_t i = 0; i < triangleCount; ++i)
                subMeshes.back().push_back(base + triangles[i]);
            z -= _zSpacing;
        }
    }
    _mesh->Clear();
    // A 16-bit index cannot go beyond 65535, so the wider format is chosen before any triangles
    // are set.
    if (vertices.size() > 65535)
        _mesh->SetIndexFormat(Engine::IndexFormat::UInt32);
    _mesh->SetVertices(vertices);
    _mesh->SetUVs(0, uvs);
    _mesh->SetColors32(colors);
    // With no view or nothing to draw, the mesh keeps one empty sub-mesh while the material list
    // is empty.
    _mesh->SetSubMeshCount(static_cast<int>(std::max<size_t>(subMeshes.size(), 1)));
    for (size_t i = 0; i < subMeshes.size(); ++i)
        _mesh->SetTriangles(subMeshes[i], static_cast<int>(i));
    SetSharedMaterials(materials);
}

} // namespace Zenvar::Skeletal
