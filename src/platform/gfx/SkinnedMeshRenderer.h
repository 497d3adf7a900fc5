#pragma once

#include "platform/gfx/Mesh.h"
#include "platform/gfx/Renderer.h"

#include <string>
#include <vector>

namespace Zenvar::Engine
{

class Transform;

// Draws a mesh bent by bones: each vertex moves with up to four bones, through each
// bone's world matrix times its bind pose. Skinning runs on the CPU before the draw,
// into a world-space copy of the mesh, so bounds and picking see the bent shape.
class SkinnedMeshRenderer : public Renderer
{
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other);

    Mesh* SharedMesh() const { return _sharedMesh; }
    void SetSharedMesh(Mesh* mesh) { _sharedMesh = mesh; }
    const std::vector<Transform*>& Bones() const { return _bones; }
    void SetBones(std::vector<Transform*> bones) { _bones = std::move(bones); }
    Transform* RootBone() const { return _rootBone; }
    void SetRootBone(Transform* bone) { _rootBone = bone; }

    // Finds the bones by their paths under `root` ("Hips/Spine"); returns the paths
    // that were not found (their bones stay unset and their vertices do not move).
    std::vector<std::string> SetBonesByPath(Transform& root, const std::vector<std::string>& paths);

    // Recomputes the skinned copy from the bones' current poses.
    void Skin();
    const Mesh& SkinnedMesh() const { return _skinned; }

    Mesh* RenderMesh() override;
    Matrix4x4 RenderMatrix() override { return Matrix4x4::Identity(); }

protected:
    // A copied tree's renderer moves with the copied bones, not the original's.
    void RemapReferences(const InstantiateMap& map) override;

private:
    Mesh* _sharedMesh = nullptr;
    std::vector<Transform*> _bones;
    Transform* _rootBone = nullptr;
    Mesh _skinned;
};

} // namespace Zenvar::Engine
