#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Object.h"

#include <string>
#include <vector>

namespace Zenvar::Engine
{

enum class WrapMode
{
    // Plays once and lets go of the pose (the clip stops playing).
    Once = 1,
    Loop = 2,
    PingPong = 4,
    // Plays once and holds the last pose while it stays playing.
    ClampForever = 8,
};

// Which value of a transform a curve drives.
enum class TransformProperty
{
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
};

// One curve bound to a transform value of the object at `path` ("" is the animated object
// itself, "a/b" a descendant by child names).
struct TransformCurveBinding
{
    std::string path;
    TransformProperty property;
    AnimationCurve curve;
};

// Curves of transform values over time.
class AnimationClip : public Object
{
public:
    void SetCurve(std::string path, TransformProperty property, AnimationCurve curve);
    const std::vector<TransformCurveBinding>& Curves() const { return _curves; }
    // The longest curve's last key.
    float Length() const;
    WrapMode GetWrapMode() const { return _wrapMode; }
    void SetWrapMode(WrapMode mode) { _wrapMode = mode; }

private:
    std::vector<TransformCurveBinding> _curves;
    WrapMode _wrapMode = WrapMode::Once;
};

} // namespace Zenvar::Engine
