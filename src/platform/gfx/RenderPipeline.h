#pragma once

#include "platform/base/Delegate.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{

class Camera;
class ScriptableRenderer;

// The frame's rendering: for each enabled camera in depth order, clear, the opaque
// pass (by queue, near to far), the transparent pass (by queue, sorting layer and
// order, far to near), with the passes of the camera's renderer's features at their
// points; features run for game cameras only. Cameras pick a renderer by index.
class RenderPipeline
{
public:
    using BeginFrameHook = Delegate<void(const std::vector<Camera*>&)>;

    // Adds a renderer configuration; returns its index.
    static int AddRenderer(std::unique_ptr<ScriptableRenderer> renderer);
    static int RendererCount();
    static ScriptableRenderer& GetRenderer(int index);
    static int DefaultRendererIndex();
    static void SetDefaultRendererIndex(int index);
    // Disposes every feature and drops every renderer.
    static void Reset();

    static void AddBeginFrameHook(const BeginFrameHook& hook);
    static void RemoveBeginFrameHook(const BeginFrameHook& hook);

    // Renders every enabled camera.
    static void RenderFrame();
    static void RenderCamera(Camera& camera);

    // Renders and presents a frame in the engine loop's rendering step.
    static void Install();
    static void Uninstall();
};

} // namespace Zenvar::Engine
