/*
 * Keyed tracks that drive one bone's rotation, position or scale. A track names its bone by index
 * instead of by pointer, so the same track can be applied to whichever skeleton is passed in.
 * Position and scale share one class and differ by a flag.
 */
#pragma once

#include "platform/skeleton/Timeline.h"

namespace Zenvar::Skeletal
{

struct RotateFrame
{
    float Time = 0;
    float Angle = 0;
    Skeletal::Curve Curve;
};

// Keys of a bone's rotation, as degrees added to the setup rotation.
class RotateTimeline : public KeyedTimeline<RotateFrame>
{
public:
    explicit RotateTimeline(int boneIndex) : BoneIndex(boneIndex) {}

    int BoneIndex;

    TimelineType Type() const override { return TimelineType::Rotate; }
    uint64_t PropertyId() const override;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    bool IsContinuous() const override { return true; }
    PoseValue Capture(const Skeleton& skeleton) const override;
    void BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const override;
    void SetToSetupPose(Skeleton& skeleton) const override;
};

// Both axes start at 0, which is neutral for an offset but would collapse a bone as a scale
// factor, so code that fills scale keys must supply 1 for a missing axis.
struct TranslateFrame
{
    float Time = 0;
    float X = 0;
    float Y = 0;
    Skeletal::Curve Curve;
};

// Keys of a bone's position (translate) or scale; translate values are added to the
// setup position, scale values multiply the setup scale.
class TranslateTimeline : public KeyedTimeline<TranslateFrame>
{
public:
    TranslateTimeline(int boneIndex, bool isScale = false) : BoneIndex(boneIndex), IsScale(isScale) {}

    int BoneIndex;
    bool IsScale;

    // The flag alone decides the type: a TranslateTimeline built with true reports Scale, just as
    // a ScaleTimeline does.
    TimelineType Type() const override { return IsScale ? TimelineType::Scale : TimelineType::Translate; }
    uint64_t PropertyId() const override;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    bool IsContinuous() const override { return true; }
    PoseValue Capture(const Skeleton& skeleton) const override;
    void BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const override;
    void SetToSetupPose(Skeleton& skeleton) const override;
};

// Adds no state and overrides nothing; it fixes the flag to true, so code can hold it as a
// TranslateTimeline.
class ScaleTimeline : public TranslateTimeline
{
public:
    explicit ScaleTimeline(int boneIndex) : TranslateTimeline(boneIndex, true) {}
};

} // namespace Zenvar::Skeletal
