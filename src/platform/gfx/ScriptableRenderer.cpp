/*
 * Queues passes by borrowed pointer, skipping null, and disposes created features; clearing their
 * created flag keeps a later call or the destructor from disposing twice.
 */
#include "platform/gfx/ScriptableRenderer.h"

namespace Zenvar::Engine
{

ScriptableRenderer::~ScriptableRenderer()
{
    DisposeFeatures();
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass)
{
    if (pass)
        _passes.push_back(pass);
}

void ScriptableRenderer::DisposeFeatures()
{
    for (auto& feature : _features)
        if (feature->_created)
        {
            feature->Dispose();
            feature->_created = false;
        }
}

} // namespace Zenvar::Engine
