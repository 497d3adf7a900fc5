#pragma once

namespace Zenvar::Engine
{

class Material;

// A renderer a command list can draw with another material (outline masks).
class IDrawableRenderer
{
public:
    virtual ~IDrawableRenderer() = default;
    // Draws sub-mesh `subMeshIndex` (or every sub-mesh when -1) with `material`, or
    // with the renderer's own materials when null.
    virtual void DrawWith(Material* material, int subMeshIndex) = 0;
};

} // namespace Zenvar::Engine
