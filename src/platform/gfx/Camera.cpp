/*
 * Keeps the list of enabled cameras and converts between world space and target pixels. Enabling
 * and disabling a camera updates a shared list of raw pointers, from which the depth-ordered list
 * and the fallback main camera are derived. The conversions combine the view matrix from the
 * transform with a projection whose aspect comes from the clamped pixel rectangle, so a change of
 * target or rectangle takes effect on the next call. Drawing itself is handed to the render
 * pipeline.
 */
#include "platform/gfx/Camera.h"

#include "platform/engine/Transform.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/RenderPipeline.h"
#include "platform/gfx/RenderTexture.h"

#include <algorithm>

namespace Zenvar::Engine
{

namespace
{
std::vector<Camera*>& Registry()
{
    // Built on first use, so it does not depend on the initialization order of other static
    // objects.
    static std::vector<Camera*> cameras;
    return cameras;
}
Camera* s_main = nullptr;
} // namespace

Camera::~Camera()
{
    // The shared list and the main camera pointer do not own cameras, so both must forget this one
    // before its memory goes away.
    if (_registered.value)
        std::erase(Registry(), this);
    if (s_main == this)
        s_main = nullptr;
}

void Camera::OnEnable()
{
    if (!_registered.value)
    {
        Registry().push_back(this);
        _registered.value = true;
    }
}

void Camera::OnDisable()
{
    if (_registered.value)
    {
        std::erase(Registry(), this);
        _registered.value = false;
    }
}

std::vector<Camera*> Camera::AllCameras()
{
    std::vector<Camera*> cameras = Registry();
    // Sorting a copy leaves the shared list in enabling order, which is then the order among
    // cameras of equal depth. Callers can also enable or disable cameras while walking the result.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->_depth < b->_depth; });
    return cameras;
}

Camera* Camera::Main()
{
    if (s_main)
        return s_main;
    auto cameras = AllCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetMain(Camera* camera)
{
    s_main = camera;
}

int Camera::TargetWidth() const
{
    return _target ? _target->Width() : GraphicsDevice::Require().Width();
}

int Camera::TargetHeight() const
{
    return _target ? _target->Height() : GraphicsDevice::Require().Height();
}

Rect Camera::PixelRect() const
{
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // The edges are clamped, not the size, so a rectangle partly outside the target loses the
    // outside part. With x = -0.5 and width 1 on an 800-pixel target, the edges are 0 and 0.5,
    // giving pixels 0 to 400.
    float x0 = std::clamp(_rect.x, 0.0f, 1.0f), y0 = std::clamp(_rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(_rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(_rect.yMax(), 0.0f, 1.0f);
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

float Camera::Aspect() const
{
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const
{
    // Camera space looks down -z, the world's cameras along +z: flip z after the inverse pose.
    const Transform& t = GetTransform();
    // Unit scale keeps the object's own scale from stretching the view.
    Matrix4x4 pose = Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One());
    return GfxMath::Multiply(GfxMath::Scale({1, 1, -1}), GfxMath::Inverse(pose));
}

Matrix4x4 Camera::ProjectionMatrix() const
{
    const float aspect = Aspect();
    if (_orthographic)
        return GfxMath::Ortho(-_orthographicSize * aspect, _orthographicSize * aspect, -_orthographicSize,
                              _orthographicSize, _near, _far);
    return GfxMath::Perspective(_fieldOfView, aspect, _near, _far);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const
{
    Matrix4x4 view = WorldToCameraMatrix();
    Vector4 clip = GfxMath::Multiply(GfxMath::Multiply(ProjectionMatrix(), view),
                                     Vector4(position.x, position.y, position.z, 1));
    Vector3 eye = GfxMath::MultiplyPoint(view, position);
    // Replacing a zero w avoids a division by zero. Points behind the camera still get x and y, so
    // callers must check for a negative z in the result.
    float w = clip.w == 0 ? 1 : clip.w;
    Rect r = PixelRect();
    return {r.x + (clip.x / w + 1) * 0.5f * r.width, r.y + (clip.y / w + 1) * 0.5f * r.height, -eye.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const
{
    Rect r = PixelRect();
    float nx = (position.x - r.x) / r.width * 2 - 1, ny = (position.y - r.y) / r.height * 2 - 1;
    Matrix4x4 inverse = GfxMath::Inverse(GfxMath::Multiply(ProjectionMatrix(), WorldToCameraMatrix()));
    // Points on the near and far planes under the screen point, then the one at depth z.
    Vector3 nearPoint = GfxMath::MultiplyPoint(inverse, {nx, ny, -1});
    Vector3 farPoint = GfxMath::MultiplyPoint(inverse, {nx, ny, 1});
    Vector3 forward = GetTransform().Forward();
    float dn = Vector3::Dot(nearPoint - GetTransform().Position(), forward);
    float df = Vector3::Dot(farPoint - GetTransform().Position(), forward);
    // Depth along the forward axis changes linearly between the two points, so the fraction comes
    // from world distances, not from projected depth. With dn = 1 and df = 101, a z of 51 gives t
    // = 0.5.
    float t = df == dn ? 0 : (position.z - dn) / (df - dn);
    return nearPoint + (farPoint - nearPoint) * t;
}

Ray Camera::ScreenPointToRay(Vector3 position) const
{
    // The incoming z is ignored; the ray starts on the near plane and points at the far plane.
    Vector3 nearPoint = ScreenToWorldPoint({position.x, position.y, _near});
    Vector3 farPoint = ScreenToWorldPoint({position.x, position.y, _far});
    return Ray(nearPoint, farPoint - nearPoint);
}

void Camera::Render()
{
    RenderPipeline::RenderCamera(*this);
}

} // namespace Zenvar::Engine
