#pragma once

#include "platform/gfx/Material.h"
#include "platform/gfx/Renderer.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{
class Mesh;
}

namespace Zenvar::Skeletal
{

class SkeletonView;

// Draws a skeleton view's slots (region and mesh attachments, in draw order) through
// the graphics layer. The mesh is rebuilt from the pose after the frame's updates;
// consecutive attachments on the same atlas page share one sub-mesh, drawn with the
// material that the page's texture loader attached. Vertex colours carry the
// skeleton, slot and attachment colours multiplied together.
class SkeletonRenderer : public Engine::Renderer
{
public:
    SkeletonRenderer();
    ~SkeletonRenderer() override;

    void SetSkeletonView(std::shared_ptr<SkeletonView> view);
    const std::shared_ptr<SkeletonView>& GetSkeletonView() const { return _view; }

    // Whether the renderer advances the view's animation by the frame's delta time.
    bool AdvancesAnimation() const { return _advance; }
    void SetAdvancesAnimation(bool advance) { _advance = advance; }
    // Depth step between attachments, so that later ones draw in front with depth tests on.
    float ZSpacing() const { return _zSpacing; }
    void SetZSpacing(float spacing) { _zSpacing = spacing; }

    // Rebuilds the mesh from the view's current pose.
    void UpdateMesh();
    Engine::Mesh* RenderMesh() override;

protected:
    void Update() override;
    void LateUpdate() override;

private:
    std::shared_ptr<SkeletonView> _view;
    std::unique_ptr<Engine::Mesh> _mesh;
    std::vector<float> _scratch;
    bool _advance = true;
    float _zSpacing = 0;
};

} // namespace Zenvar::Skeletal
