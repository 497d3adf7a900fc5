/*
 * Bends a shared mesh by its bones on the CPU and hands the result to the draw. RenderMesh calls
 * Skin, which builds one matrix per bone, blends each vertex and writes a world-space mesh owned
 * by the renderer. The shared mesh is only read.
 */
#include "platform/gfx/SkinnedMeshRenderer.h"

#include "platform/engine/InstantiateMap.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/GfxMath.h"

namespace Zenvar::Engine
{

// The skinned mesh is left out of the copy: the next RenderMesh rebuilds it from the shared mesh.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other), _sharedMesh(other._sharedMesh), _bones(other._bones), _rootBone(other._rootBone)
{
}

std::vector<std::string> SkinnedMeshRenderer::SetBonesByPath(Transform& root,
                                                             const std::vector<std::string>& paths)
{
    std::vector<std::string> missing;
    // Slots keep the order of the paths, as bone weights refer to bones by index; a path not found
    // leaves null in its slot.
    _bones.assign(paths.size(), nullptr);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        _bones[i] = paths[i].empty() ? &root : root.Find(paths[i]);
        if (!_bones[i])
            missing.push_back(paths[i]);
    }
    return missing;
}

void SkinnedMeshRenderer::RemapReferences(const InstantiateMap& map)
{
    for (auto& bone : _bones)
        bone = map.Remap(bone);
    _rootBone = map.Remap(_rootBone);
}

void SkinnedMeshRenderer::Skin()
{
    if (!_sharedMesh)
        return;
    const auto& vertices = _sharedMesh->Vertices();
    const auto& weights = _sharedMesh->BoneWeights();
    const auto& bindposes = _sharedMesh->Bindposes();
    const Matrix4x4 fallback = GetTransform().LocalToWorldMatrix();

    // Unset bones keep the renderer's own matrix. For the others the bind pose applies first,
    // taking a vertex from mesh space to bone space, then the bone's matrix takes it to world
    // space.
    std::vector<Matrix4x4> skinning(_bones.size(), fallback);
    for (size_t b = 0; b < _bones.size(); ++b)
        if (_bones[b])
            skinning[b] = GfxMath::Multiply(_bones[b]->LocalToWorldMatrix(),
                                            b < bindposes.size() ? bindposes[b] : Matrix4x4::Identity());

    std::vector<Vector3> out(vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        // Without one weight entry per vertex, the mesh moves rigidly with the renderer.
        if (weights.size() != vertices.size())
        {
            out[v] = GfxMath::MultiplyPoint(fallback, vertices[v]);
            continue;
        }
        const BoneWeight& w = weights[v];
        const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        Vector3 sum;
        float total = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (weight[k] == 0)
                continue;
            // An index outside the bone list moves with the renderer itself.
            const Matrix4x4& m = index[k] >= 0 && static_cast<size_t>(index[k]) < skinning.size()
                                     ? skinning[static_cast<size_t>(index[k])]
                                     : fallback;
            sum = sum + GfxMath::MultiplyPoint(m, vertices[v]) * weight[k];
            total += weight[k];
        }
        // Dividing by the total makes up for weights that do not add up to 1: 0.5 and 0.25 give
        // 0.75, so the sum is scaled by 4/3.
        out[v] = total > 0 ? sum * (1.0f / total) : GfxMath::MultiplyPoint(fallback, vertices[v]);
    }

    _skinned.SetVertices(out);
    _skinned.SetNormals(_sharedMesh->Normals());
    for (int c = 0; c < 4; ++c)
        _skinned.SetUVs(c, _sharedMesh->UVs(c));
    _skinned.SetColors32(_sharedMesh->Colors32());
    _skinned.SetIndexFormat(_sharedMesh->GetIndexFormat());
    _skinned.SetSubMeshCount(_sharedMesh->SubMeshCount());
    for (int s = 0; s < _sharedMesh->SubMeshCount(); ++s)
        _skinned.SetIndices(_sharedMesh->GetTriangles(s), _sharedMesh->GetTopology(s), s, false);
    _skinned.RecalculateBounds();
}

Mesh* SkinnedMeshRenderer::RenderMesh()
{
    if (!_sharedMesh)
        return nullptr;
    // Each call skins again and overwrites the mesh returned before.
    Skin();
    return &_skinned;
}

} // namespace Zenvar::Engine
