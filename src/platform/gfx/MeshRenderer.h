#pragma once

#include "platform/engine/GameObject.h"
#include "platform/gfx/MeshFilter.h"
#include "platform/gfx/Renderer.h"

namespace Zenvar::Engine
{

// Draws the mesh of the object's mesh filter.
class MeshRenderer : public Renderer
{
public:
    Mesh* RenderMesh() override
    {
        auto* filter = GetGameObject().GetComponent<MeshFilter>();
        return filter ? filter->SharedMesh() : nullptr;
    }
};

} // namespace Zenvar::Engine
