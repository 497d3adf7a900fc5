/*
 * Evaluates keyframed curves and builds two simple ones, a straight line and a constant. Evaluate
 * deals with the ends first, then finds the two keys around the time and interpolates. It searches
 * by bisection, so the keys must be given in ascending time; nothing here sorts them.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

float AnimationCurve::Evaluate(float time) const
{
    if (_keys.empty())
        return 0;
    if (time <= _keys.front().time || _keys.size() == 1)
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // The first key later than `time`. The checks above ensure that it has a key before it and is
    // not the end.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float span = k1.time - k0.time;
    if (span <= 0)
        return k1.value;
    // Must come before the blend, where infinity times a zero factor would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;
    float t = (time - k0.time) / span;
    float t2 = t * t, t3 = t2 * t;
    // Tangents are slopes per unit of time while `t` runs from 0 to 1, hence the scaling by the
    // span.
    float m0 = k0.outTangent * span, m1 = k1.inTangent * span;
    return (2 * t3 - 3 * t2 + 1) * k0.value + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * k1.value +
           (t3 - t2) * m1;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Equal slopes at both ends reduce the cubic to a line: from (0, 0) to (2, 4) the slope is 2,
    // and time 1 gives 0.5 + 2 - 0.5 = 2.
    float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    Keyframe a{timeStart, valueStart, 0, slope};
    Keyframe b{timeEnd, valueEnd, slope, 0};
    return AnimationCurve({a, b});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value)
{
    return AnimationCurve({Keyframe{timeStart, value}, Keyframe{timeEnd, value}});
}

} // namespace Zenvar::Engine
