#pragma once

#include "platform/gfx/CommandBuffer.h"

namespace Zenvar::Engine
{

// Runs a pass's command lists against the camera being rendered. Lists run as they
// are handed over; `Submit` marks the end of a step.
class ScriptableRenderContext
{
public:
    explicit ScriptableRenderContext(RenderTexture* cameraTarget) { _context.cameraTarget = cameraTarget; }

    void ExecuteCommandBuffer(const CommandBuffer& buffer) { buffer.Execute(_context); }
    void Submit() { ++_submits; }
    int SubmitCount() const { return _submits; }

private:
    CommandContext _context;
    int _submits = 0;
};

} // namespace Zenvar::Engine
