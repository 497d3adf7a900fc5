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

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) = default;

private:
    std::vector<Keyframe> _keys;
};

} // namespace Zenvar::Engine
