#pragma once

#include "platform/engine/Vector4.h"

namespace Kiv::Tweening
{

// The easing curves, each written as an ease-in curve (slow at 0) of the normalized
// time and a parameter of four floats; the engine mirrors a curve for easing out.
class Easing
{
public:
    using Param = Zenvar::Engine::Vector4;

    static float EaseQuadratic(float t, Param p);
    static float EaseCubic(float t, Param p);
    // p.x: the overshoot amplitude (0 or more).
    static float EaseBack(float t, Param p);
    // p.x: the number of bounces; p.y: the bounciness, by which each bounce grows.
    static float EaseBounce(float t, Param p);
    // p.x: the oscillations (whole, 0 or more); p.y: the springiness (0 or more).
    static float EaseElastic(float t, Param p);
    static float EaseSine(float t, Param p);
    static float EaseCircle(float t, Param p);
    // p.x: the exponent; 0 is linear.
    static float EaseExponential(float t, Param p);
    // The y coordinate of the cubic Bezier curve from (0, 0) through (p.x, p.y) and
    // (p.z, p.w) to (1, 1) at curve parameter t.
    static float EaseCubicBezier(float t, Param p);
};

} // namespace Kiv::Tweening
