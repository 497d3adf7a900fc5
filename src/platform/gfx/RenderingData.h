#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/gfx/RenderTexture.h"

#include <vector>

namespace Zenvar::Engine
{

class Camera;
class Renderer;

// What passes know of the camera being rendered.
struct RenderingData
{
    Camera* camera = nullptr;
    // The camera's colour target (its target texture or the screen).
    RenderTexture* cameraColorTarget = nullptr;
    RenderTextureDescriptor cameraTargetDescriptor;
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    // Renderers the camera sees, in no particular order.
    std::vector<Renderer*> visibleRenderers;
};

} // namespace Zenvar::Engine
