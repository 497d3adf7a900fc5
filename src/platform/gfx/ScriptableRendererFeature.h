#pragma once

#include "platform/engine/Object.h"

namespace Zenvar::Engine
{

class ScriptableRenderer;
struct RenderingData;

// A feature placed in a renderer's configuration: made once (`Create`), asked per
// camera to enqueue its passes, disposed with the renderer.
class ScriptableRendererFeature : public Object
{
public:
    ~ScriptableRendererFeature() override = default;

    bool IsActive() const { return _active; }
    void SetActive(bool active) { _active = active; }

    virtual void Create() = 0;
    virtual void SetupRenderPasses(ScriptableRenderer&, const RenderingData&) {}
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) = 0;
    virtual void Dispose() {}

private:
    friend class RenderPipeline;
    friend class ScriptableRenderer;
    bool _active = true;
    bool _created = false;
};

} // namespace Zenvar::Engine
