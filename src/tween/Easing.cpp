/*
 * Computes the easing curves as pure functions without shared state. Each maps 0 to 0 and 1 to 1,
 * up to rounding, for ordinary finite parameters; in between, some leave that range or swing back.
 * Where a formula would divide by zero for a parameter, a separate branch supplies the limit.
 */
#include "tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace Kiv::Tweening
{

namespace
{
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;
constexpr float HalfPi = 1.5707964f;
} // namespace

float Easing::EaseQuadratic(float t, Param)
{
    return t * t;
}

float Easing::EaseCubic(float t, Param)
{
    return t * t * t;
}

float Easing::EaseBack(float t, Param p)
{
    float amplitude = std::max(0.0f, p.x);
    // The sine term vanishes at both ends, so the amplitude only bends the middle, where it can
    // pull the value below 0.
    return t * t * t - amplitude * t * std::sin(Pi * t);
}

float Easing::EaseBounce(float t, Param p)
{
    const float n = p.x;
    const float b = p.y;
    // The formula has no meaning for a bounciness of 0 or less: such a curve is linear.
    if (!(b > 0.0f))
        return t;
    if (b == 1.0f)
    {
        // The limit of equal bounces: n whole bounces and the half of the last one.
        const float units = n + 0.5f;
        // With n = 3 there are 3.5 units; t = 1 falls in bounce 3, whose middle is exactly 1, so
        // the curve ends on a peak.
        const float k = std::floor(units * t);
        const float start = k / units;
        const float end = (k + 1.0f) / units;
        const float mid = (start + end) * 0.5f;
        const float r = mid - start;
        // A parabola that is 0 at start and end and 1 at mid.
        return (-1.0f / (r * r)) * (t - mid - r) * (t - mid + r);
    }
    const float power = std::pow(b, n);
    // Bounce widths grow by the factor b, so this is their geometric sum plus half of the last: b
    // = 2, n = 3 gives 7 + 4 = 11.
    const float units = (1.0f - power) / (1.0f - b) + power * 0.5f;
    // Inverts that sum to find the bounce that holds t. In the same example t = 1 gives log2(12) =
    // 3.58, so k = 3.
    const float k = std::floor(static_cast<float>(
        std::log(1.0 - static_cast<double>((1.0f - b) * units * t)) / std::log(double(b))));
    const float start = (1.0f - std::pow(b, k)) / ((1.0f - b) * units);
    const float end = (1.0f - std::pow(b, k + 1.0f)) / ((1.0f - b) * units);
    const float mid = (start + end) * 0.5f;
    const float r = mid - start;
    // Peaks grow by b as well: 1/8, 1/4, 1/2 and finally 1 for b = 2, n = 3.
    const float height = std::pow(1.0f / b, n - k);
    return (-height / (r * r)) * (t - mid - r) * (t - mid + r);
}

float Easing::EaseElastic(float t, Param p)
{
    const float oscillations = std::max(0.0f, std::trunc(p.x));
    const float springiness = std::max(0.0f, p.y);
    float envelope = t;
    // A springiness of 0 would give 0/0; the envelope then stays linear.
    if (springiness != 0.0f)
        envelope = (std::exp(springiness * t) - 1.0f) / (std::exp(springiness) - 1.0f);
    // The extra quarter turn makes the sine 1 at t = 1 for whole oscillations.
    return envelope * std::sin((TwoPi * oscillations + HalfPi) * t);
}

float Easing::EaseSine(float t, Param)
{
    return 1.0f - std::sin((1.0f - t) * HalfPi);
}

float Easing::EaseCircle(float t, Param)
{
    // Needs t within -1 to 1; beyond that the root is NaN.
    return 1.0f - std::sqrt(1.0f - t * t);
}

float Easing::EaseExponential(float t, Param p)
{
    const float k = p.x;
    if (k == 0.0f)
        return t;
    return (std::exp(k * t) - 1.0f) / (std::exp(k) - 1.0f);
}

float Easing::EaseCubicBezier(float t, Param p)
{
    const float u = 1.0f - t;
    // Only the y values enter: the start point's term is 0 and the end point's is t cubed.
    return 3.0f * u * u * t * p.y + 3.0f * u * t * t * p.w + t * t * t;
}

} // namespace Kiv::Tweening
