#pragma once

#include "platform/skeleton/EventData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zenvar::Skeletal
{

class Skeleton;

// What a timeline keys, so that entries mixed together can tell which properties
// they share: the kind in the high bits, the bone or slot index in the low ones.
enum class TimelineType : uint32_t
{
    Rotate,
    Translate,
    Scale,
    Attachment,
    Color,
    DrawOrder,
    Event
};

// Values of one keyed property, captured to blend back to.
using PoseValue = std::array<float, 4>;

// Keys of one property over an animation's time. `Apply` moves the property from
// its current value toward the keyed value by `alpha` (1 sets it); before the first
// key it leaves the property alone.
class Timeline
{
public:
    virtual ~Timeline() = default;

    virtual TimelineType Type() const = 0;
    virtual uint64_t PropertyId() const = 0;
    virtual float Duration() const = 0;
    virtual void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
                       float alpha) const = 0;

    // Continuous timelines (rotate, translate, scale, colour) can be blended.
    virtual bool IsContinuous() const { return false; }
    virtual PoseValue Capture(const Skeleton&) const { return {}; }
    virtual void BlendTo(Skeleton&, const PoseValue&, float) const {}
    virtual void SetToSetupPose(Skeleton&) const {}
};

enum class CurveType
{
    Linear,
    Stepped,
    Bezier
};

// The easing between a key and the next one.
struct Curve
{
    CurveType Type = CurveType::Linear;
    float Cx1 = 0;
    float Cy1 = 0;
    float Cx2 = 1;
    float Cy2 = 1;

    // Eased progress for linear progress `percent` in 0..1.
    float Evaluate(float percent) const;
};

// Index of the last key at or before `time`, or -1 when `time` is before the first.
template <class Frame> int FindFrame(const std::vector<Frame>& frames, float time)
{
    if (frames.empty() || time < frames.front().Time)
        return -1;
    size_t low = 0;
    size_t high = frames.size();
    while (high - low > 1)
    {
        size_t mid = (low + high) / 2;
        if (frames[mid].Time <= time)
            low = mid;
        else
            high = mid;
    }
    return static_cast<int>(low);
}

// A timeline of keys in time order; it lasts until its last key.
template <class FrameT> class KeyedTimeline : public Timeline
{
public:
    using Frame = FrameT;

    std::vector<Frame> Frames;

    float Duration() const override { return Frames.empty() ? 0 : Frames.back().Time; }
};

} // namespace Zenvar::Skeletal
