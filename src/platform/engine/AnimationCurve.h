#pragma once

#include "platform/engine/Keyframe.h"

#include <vector>

namespace Zenvar::Engine
{

// A curve given by its keys, kept in the order they were given.
class AnimationCurve
{
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {}

    const std::vector<Keyframe>& Keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys) { _keys = std::move(keys); }
    int Length() const { return static_cast<int>(_keys.size()); }

    // The curve's value at a time: cubic Hermite between the two keys around it, using
    // their out and in tangents; the first or last key's value outside the keys; 0 with
    // no keys. An infinite tangent holds the earlier key's value (a step).
    float Evaluate(float time) const;
    // Time of the last key (0 with no keys).
    float Duration() const { return _keys.empty() ? 0.0f : _keys.back().time; }

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) = default;

private:
    std::vector<Keyframe> _keys;
};

} // namespace Zenvar::Engine
