#pragma once

#include "platform/engine/Object.h"
#include "platform/gfx/ScriptableRenderPass.h"
#include "platform/gfx/ScriptableRendererFeature.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{

// A named renderer configuration of the pipeline: its render features, and while a
// camera renders, the passes they enqueued and the camera's colour target.
class ScriptableRenderer : public Object
{
public:
    ~ScriptableRenderer() override;

    template <class T, class... Args> T& AddFeature(Args&&... args)
    {
        auto feature = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *feature;
        _features.push_back(std::move(feature));
        return ref;
    }
    const std::vector<std::unique_ptr<ScriptableRendererFeature>>& Features() const { return _features; }

    void EnqueuePass(ScriptableRenderPass* pass);
    const std::vector<ScriptableRenderPass*>& EnqueuedPasses() const { return _passes; }
    RenderTexture* CameraColorTarget() const { return _colorTarget; }

    // Disposes every feature that was created.
    void DisposeFeatures();

private:
    friend class RenderPipeline;
    std::vector<std::unique_ptr<ScriptableRendererFeature>> _features;
    std::vector<ScriptableRenderPass*> _passes;
    RenderTexture* _colorTarget = nullptr;
};

} // namespace Zenvar::Engine
