#pragma once

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/RenderPassEvent.h"
#include "platform/gfx/RenderingData.h"
#include "platform/gfx/ScriptableRenderContext.h"

namespace Zenvar::Engine
{

enum class ScriptableRenderPassInput
{
    None = 0,
    Depth = 1,
    Normal = 2,
    Color = 4,
};

// One step a render feature adds to a camera's render.
class ScriptableRenderPass
{
public:
    virtual ~ScriptableRenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;

    // What the pass reads of the camera (the pipeline keeps the colour as a texture).
    void ConfigureInput(ScriptableRenderPassInput input) { _input = input; }
    ScriptableRenderPassInput Input() const { return _input; }

    virtual void OnCameraSetup(CommandBuffer&, const RenderingData&) {}
    virtual void Execute(ScriptableRenderContext& context, const RenderingData& data) = 0;
    virtual void OnCameraCleanup(CommandBuffer&) {}

private:
    ScriptableRenderPassInput _input = ScriptableRenderPassInput::None;
};

} // namespace Zenvar::Engine
