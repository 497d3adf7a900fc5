/*
 * Draws a frame camera by camera: RenderFrame marks renderers unseen and runs the begin-frame
 * hooks, then RenderCamera clears the target, culls, sorts and draws. Culling fills two DrawItem
 * lists split by queue, and RunPasses fits the feature passes around them, moving one cursor
 * through a sorted list so that no entry runs twice. The renderer list, default index and hooks
 * are state shared by the static methods. Install hooks the frame into the engine loop, which
 * presents once the cameras are done.
 */
#include "platform/gfx/RenderPipeline.h"

#include "platform/engine/EngineLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Renderer.h"
#include "platform/gfx/ScriptableRenderer.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

namespace
{

// An index returned by AddRenderer is a position here. Entries are only appended, and dropped
// together in Reset, so an index stays good until then.
std::vector<std::unique_ptr<ScriptableRenderer>> s_renderers;
// Stored unchecked by its setter; RenderCamera tests the range before using it.
int s_defaultRenderer = 0;
std::vector<RenderPipeline::BeginFrameHook> s_beginFrame;

// One sub-mesh paired with the material it draws with. The pointers are borrowed and serve a
// single RenderCamera call.
struct DrawItem
{
    Renderer* renderer;
    Material* material;
    int subMesh;
    int queue;
    float distance;
    size_t order;
};

// False when the box lies wholly outside one plane of the clip volume.
bool InFrustum(const Bounds& bounds, const Matrix4x4& viewProjection)
{
    // The low three bits of i choose the signs, so i = 5 (binary 101) is the corner at +x, -y, +z.
    Vector4 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        Vector3 c = bounds.center + Vector3(i & 1 ? bounds.extents.x : -bounds.extents.x,
                                            i & 2 ? bounds.extents.y : -bounds.extents.y,
                                            i & 4 ? bounds.extents.z : -bounds.extents.z);
        corners[i] = GfxMath::Multiply(viewProjection, Vector4(c.x, c.y, c.z, 1));
    }
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2)
        {
            bool allOutside = true;
            for (const auto& c : corners)
            {
                float v = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
                // Inside means -w <= v <= w in clip space, and side picks which half is tested.
                // Comparing with w instead of dividing by it keeps the test right for corners
                // behind the camera.
                if (side * v <= c.w)
                {
                    allOutside = false;
                    break;
                }
            }
            if (allOutside)
                return false;
        }
    // A box near a frustum edge can pass while being out of view, because no single plane excludes
    // it. That costs a draw but never drops a visible box.
    return true;
}

void BindCamera(RenderTexture& target, const Rect& pixels, const Matrix4x4& view, const Matrix4x4& projection)
{
    RenderTexture::SetActive(&target);
    glViewport(static_cast<GLint>(pixels.x), static_cast<GLint>(pixels.y), static_cast<GLsizei>(pixels.width),
               static_cast<GLsizei>(pixels.height));
    Graphics::SetViewProjection(view, projection);
}

// Runs the passes whose event lies below `before` and leaves `next` at the first one that doesn't.
// The list must be sorted by event: with events 250, 300 and 500 and a limit of 300, only the
// first runs and the next call starts at the second.
void RunPasses(std::vector<ScriptableRenderPass*>& passes, size_t& next, RenderPassEvent before,
               RenderingData& data, RenderTexture& target, const Rect& pixels)
{
    while (next < passes.size() && passes[next]->renderPassEvent < before)
    {
        ScriptableRenderPass* pass = passes[next++];
        CommandBuffer setup;
        pass->OnCameraSetup(setup, data);
        ScriptableRenderContext context(&target);
        context.ExecuteCommandBuffer(setup);
        // The setup commands may have switched targets, so the camera's target, viewport and
        // matrices are bound again before the pass draws.
        BindCamera(target, pixels, data.view, data.projection);
        pass->Execute(context, data);
        CommandBuffer cleanup;
        pass->OnCameraCleanup(cleanup);
        context.ExecuteCommandBuffer(cleanup);
        // Passes may leave another target bound; the camera's own drawing resumes on its own.
        BindCamera(target, pixels, data.view, data.projection);
    }
}

void DrawItems(std::vector<DrawItem>& items)
{
    for (const DrawItem& item : items)
    {
        // Asked for again at draw time, since callbacks and passes run between culling and here; a
        // renderer with no mesh by now is skipped.
        Mesh* mesh = item.renderer->RenderMesh();
        if (!mesh)
            continue;
        const MaterialPropertyBlock* block =
            item.renderer->HasPropertyBlock() ? &item.renderer->GetPropertyBlock() : nullptr;
        Graphics::DrawMeshNow(*mesh, item.renderer->RenderMatrix(), *item.material, item.subMesh, block);
    }
}

} // namespace

int RenderPipeline::AddRenderer(std::unique_ptr<ScriptableRenderer> renderer)
{
    s_renderers.push_back(std::move(renderer));
    return static_cast<int>(s_renderers.size()) - 1;
}

int RenderPipeline::RendererCount()
{
    return static_cast<int>(s_renderers.size());
}

ScriptableRenderer& RenderPipeline::GetRenderer(int index)
{
    if (index < 0 || index >= RendererCount())
        throw IndexOutOfRangeException();
    return *s_renderers[static_cast<size_t>(index)];
}

int RenderPipeline::DefaultRendererIndex()
{
    return s_defaultRenderer;
}

void RenderPipeline::SetDefaultRendererIndex(int index)
{
    s_defaultRenderer = index;
}

void RenderPipeline::Reset()
{
    // Features are disposed while their renderers still exist; clearing the list destroys the
    // renderers.
    for (auto& r : s_renderers)
        r->DisposeFeatures();
    s_renderers.clear();
    s_defaultRenderer = 0;
    s_beginFrame.clear();
}

void RenderPipeline::AddBeginFrameHook(const BeginFrameHook& hook)
{
    s_beginFrame.push_back(hook);
}

void RenderPipeline::RemoveBeginFrameHook(const BeginFrameHook& hook)
{
    // Only the first equal hook goes, so one added twice has to be removed twice.
    auto it = std::find(s_beginFrame.begin(), s_beginFrame.end(), hook);
    if (it != s_beginFrame.end())
        s_beginFrame.erase(it);
}

void RenderPipeline::RenderFrame()
{
    // A list of its own, so a camera enabled by a hook is first drawn in the next frame.
    std::vector<Camera*> cameras = Camera::AllCameras();
    // Cleared once per frame rather than per camera, so a renderer seen by one camera stays
    // visible when a later one culls it.
    for (Renderer* r : Renderer::All())
        r->SetVisible(false);
    // Iterating over a copy lets a hook add or remove hooks; the change counts from the next
    // frame.
    auto hooks = s_beginFrame;
    for (auto& hook : hooks)
        hook(cameras);
    for (Camera* camera : cameras)
        RenderCamera(*camera);
}

void RenderPipeline::RenderCamera(Camera& camera)
{
    auto& device = GraphicsDevice::Require();
    RenderTexture* previous = RenderTexture::Active();
    RenderTexture& target = camera.TargetTexture() ? *camera.TargetTexture() : device.Screen();
    const Rect pixels = camera.PixelRect();
    // Leaves before any state is pushed or bound, so nothing needs restoring.
    if (pixels.width <= 0 || pixels.height <= 0)
        return;

    RenderingData data;
    data.camera = &camera;
    data.cameraColorTarget = &target;
    // Format and depth come from the target but the size from the camera's rectangle: a camera
    // covering the left half of a 1920x1080 target describes 960x1080.
    data.cameraTargetDescriptor = target.Descriptor();
    data.cameraTargetDescriptor.width = static_cast<int>(pixels.width);
    data.cameraTargetDescriptor.height = static_cast<int>(pixels.height);
    data.view = camera.WorldToCameraMatrix();
    data.projection = camera.ProjectionMatrix();
    const Matrix4x4 viewProjection = GfxMath::Multiply(data.projection, data.view);

    Graphics::PushMatrix();
    BindCamera(target, pixels, data.view, data.projection);
    // glClear ignores the viewport but obeys the scissor box. Without it, a camera with a partial
    // rectangle would wipe its neighbours' pixels.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(pixels.x), static_cast<GLint>(pixels.y), static_cast<GLsizei>(pixels.width),
              static_cast<GLsizei>(pixels.height));
    switch (camera.ClearFlags())
    {
    case CameraClearFlags::Skybox:
        Graphics::Clear(true, true, camera.BackgroundColor());
        if (camera.SkyboxMaterial())
        {
            Graphics::DrawFullScreenTriangle(*camera.SkyboxMaterial());
            BindCamera(target, pixels, data.view, data.projection);
        }
        break;
    case CameraClearFlags::SolidColor:
        Graphics::Clear(true, true, camera.BackgroundColor());
        break;
    case CameraClearFlags::Depth:
        // Colour is kept, so this camera draws over what earlier ones left in the target.
        Graphics::Clear(true, false, camera.BackgroundColor());
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);

    // What the camera sees.
    std::vector<DrawItem> opaque, transparent;
    size_t order = 0;
    for (Renderer* r : Renderer::All())
    {
        if (!r->IsActiveAndEnabled())
            continue;
        const int layer = r->GetGameObject().Layer();
        // Each layer is one bit: layer 3 tests bit value 8.
        if ((camera.CullingMask() & (1 << layer)) == 0)
            continue;
        if (!r->RenderMesh())
            continue;
        Bounds bounds = r->GetBounds();
        if (!InFrustum(bounds, viewProjection))
            continue;
        r->SetVisible(true);
        // Runs after the bounds were taken. A change of transform made here reaches the draw,
        // which asks for the matrix later, but not this camera's culling or sort distance.
        r->OnWillRenderObject(camera);
        data.visibleRenderers.push_back(r);
        // View space looks down negative z, so the negation makes distance grow away from the
        // camera.
        const float distance = -GfxMath::MultiplyPoint(data.view, bounds.center).z;
        for (int s = 0; s < r->SubMeshCount(); ++s)
        {
            Material* m = r->MaterialFor(s);
            if (!m)
                continue;
            // Queues up to 2500 count as opaque: AlphaTest at 2450 does, Transparent at 3000
            // doesn't.
            DrawItem item{r, m, s, m->GetRenderQueue(), distance, order++};
            (item.queue <= 2500 ? opaque : transparent).push_back(item);
        }
    }
    // Near surfaces first lets the depth test reject hidden pixels. Queue outranks distance, and
    // ties keep the order in which they were collected.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b)
                     {
                         if (a.queue != b.queue)
                             return a.queue < b.queue;
                         return a.distance < b.distance;
                     });
    // Blending needs what lies behind to be drawn already, hence far to near, but only among items
    // equal in queue, sorting layer and sorting order.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b)
                     {
                         if (a.queue != b.queue)
                             return a.queue < b.queue;
                         if (a.renderer->SortingLayerValue() != b.renderer->SortingLayerValue())
                             return a.renderer->SortingLayerValue() < b.renderer->SortingLayerValue();
                         if (a.renderer->SortingOrder() != b.renderer->SortingOrder())
                             return a.renderer->SortingOrder() < b.renderer->SortingOrder();
                         return a.distance > b.distance;
                     });

    // The features' passes, for game cameras only.
    std::vector<ScriptableRenderPass*> passes;
    ScriptableRenderer* renderer = nullptr;
    if (camera.GetCameraType() == CameraType::Game && !s_renderers.empty())
    {
        // An index out of range falls back to the default. If that is out of range too, the camera
        // draws without feature passes.
        int index = camera.RendererIndex() >= 0 && camera.RendererIndex() < RendererCount()
                        ? camera.RendererIndex()
                        : s_defaultRenderer;
        if (index >= 0 && index < RendererCount())
            renderer = s_renderers[static_cast<size_t>(index)].get();
    }
    if (renderer)
    {
        renderer->_passes.clear();
        renderer->_colorTarget = &target;
        for (auto& feature : renderer->_features)
        {
            if (!feature->IsActive())
                continue;
            // Create waits until a camera first needs the active feature. The flag is set
            // afterwards, so a Create that throws is tried again.
            if (!feature->_created)
            {
                feature->Create();
                feature->_created = true;
            }
            feature->SetupRenderPasses(*renderer, data);
            feature->AddRenderPasses(*renderer, data);
        }
        // The stable sort keeps passes of the same event in the order they were added.
        passes = renderer->_passes;
        std::stable_sort(passes.begin(), passes.end(),
                         [](ScriptableRenderPass* a, ScriptableRenderPass* b)
                         { return a->renderPassEvent < b->renderPassEvent; });
    }

    size_t next = 0;
    // Events below 300 come before the opaques, those from 300 up to 499 between the two lists,
    // and the rest after the transparents; 1 << 30 lies above every named event.
    RunPasses(passes, next, RenderPassEvent::AfterRenderingOpaques, data, target, pixels);
    DrawItems(opaque);
    RunPasses(passes, next, RenderPassEvent::AfterRenderingTransparents, data, target, pixels);
    DrawItems(transparent);
    RunPasses(passes, next, static_cast<RenderPassEvent>(1 << 30), data, target, pixels);
    if (renderer)
    {
        renderer->_passes.clear();
        renderer->_colorTarget = nullptr;
    }

    Graphics::PopMatrix();
    RenderTexture::SetActive(previous);
}

void RenderPipeline::Install()
{
    EngineLoop::SetRenderCallback(Delegate<void()>(
        []
        {
            // Without a device the callback does nothing, so the loop can run before one exists.
            if (auto* device = GraphicsDevice::Current())
            {
                RenderFrame();
                device->Present();
            }
        }));
}

void RenderPipeline::Uninstall()
{
    EngineLoop::SetRenderCallback(Delegate<void()>());
}

} // namespace Zenvar::Engine
