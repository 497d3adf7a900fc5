#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace Zenvar::Engine
{

class Material;
class RenderTexture;

enum class CameraClearFlags
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

// Game cameras run the pipeline's render features; others (previews, captures) do not.
enum class CameraType
{
    Game = 1,
    SceneView = 2,
    Preview = 4,
};

enum class AntialiasingMode
{
    None,
    FastApproximate,
    SubpixelMorphological,
};

// A view of the scene: where from (its transform, looking along its forward axis),
// which layers, how it clears, into which target and part of it, in which order.
// Enabled cameras render every frame in depth order; `Render` draws one at once.
class Camera : public Component
{
public:
    Camera() = default;
    Camera(const Camera& other) = default;
    ~Camera() override;

    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool value) { _orthographic = value; }
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClipPlane() const { return _near; }
    void SetNearClipPlane(float value) { _near = value; }
    float FarClipPlane() const { return _far; }
    void SetFarClipPlane(float value) { _far = value; }

    int CullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const Color& color) { _backgroundColor = color; }
    // Drawn behind everything when the clear flags say Skybox (else the background colour).
    Material* SkyboxMaterial() const { return _skybox; }
    void SetSkyboxMaterial(Material* material) { _skybox = material; }

    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    // The part of the target drawn into, 0..1 from the bottom left.
    const Rect& GetRect() const { return _rect; }
    void SetRect(const Rect& rect) { _rect = rect; }
    // null: the screen.
    RenderTexture* TargetTexture() const { return _target; }
    void SetTargetTexture(RenderTexture* target) { _target = target; }

    CameraType GetCameraType() const { return _type; }
    void SetCameraType(CameraType type) { _type = type; }
    // Index into the pipeline's renderer list (-1: the default one).
    int RendererIndex() const { return _rendererIndex; }
    void SetRendererIndex(int index) { _rendererIndex = index; }
    bool RenderPostProcessing() const { return _postProcessing; }
    void SetRenderPostProcessing(bool value) { _postProcessing = value; }
    AntialiasingMode Antialiasing() const { return _antialiasing; }
    void SetAntialiasing(AntialiasingMode mode) { _antialiasing = mode; }

    int TargetWidth() const;
    int TargetHeight() const;
    Rect PixelRect() const;
    float Aspect() const;

    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;

    // Screen points are in pixels of the target from its bottom left; z is the
    // distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    Ray ScreenPointToRay(Vector3 position) const;

    // Draws this camera now, into its target.
    void Render();

    // Enabled cameras on active objects, in depth order (stable).
    static std::vector<Camera*> AllCameras();
    // The camera set as main, else the first of AllCameras; null when there is none.
    static Camera* Main();
    static void SetMain(Camera* camera);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _orthographic = false;
    float _orthographicSize = 5;
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
    int _cullingMask = ~0;
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 0};
    Material* _skybox = nullptr;
    float _depth = 0;
    Rect _rect{0, 0, 1, 1};
    RenderTexture* _target = nullptr;
    CameraType _type = CameraType::Game;
    int _rendererIndex = -1;
    bool _postProcessing = false;
    AntialiasingMode _antialiasing = AntialiasingMode::None;
    // Whether it is in the list of cameras; a copy starts outside it.
    struct Registration
    {
        bool value = false;
        Registration() = default;
        Registration(const Registration&) {}
        Registration& operator=(const Registration&) { return *this; }
    } _registered;
};

} // namespace Zenvar::Engine
