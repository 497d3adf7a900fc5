#pragma once

#include "platform/skeleton/Color.h"
#include "platform/skeleton/Timeline.h"

#include <optional>
#include <string>

namespace Zenvar::Skeletal
{

struct AttachmentFrame
{
    float Time = 0;
    std::optional<std::string> Name;
};

// Which attachment a slot shows from each key on; no name hides the slot's attachment.
class AttachmentTimeline : public KeyedTimeline<AttachmentFrame>
{
public:
    explicit AttachmentTimeline(int slotIndex) : SlotIndex(slotIndex) {}

    int SlotIndex;

    TimelineType Type() const override { return TimelineType::Attachment; }
    uint64_t PropertyId() const override;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    void SetToSetupPose(Skeleton& skeleton) const override;
};

struct ColorFrame
{
    float Time = 0;
    Skeletal::Color Color;
    Skeletal::Curve Curve;
};

// Keys of a slot's colour.
class ColorTimeline : public KeyedTimeline<ColorFrame>
{
public:
    explicit ColorTimeline(int slotIndex) : SlotIndex(slotIndex) {}

    int SlotIndex;

    TimelineType Type() const override { return TimelineType::Color; }
    uint64_t PropertyId() const override;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    bool IsContinuous() const override { return true; }
    PoseValue Capture(const Skeleton& skeleton) const override;
    void BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const override;
    void SetToSetupPose(Skeleton& skeleton) const override;
};

struct DrawOrderFrame
{
    float Time = 0;
    std::optional<std::vector<int>> DrawOrder;
};

// The order slots are drawn in from each key on: slot indexes front to back of the
// draw list; no order means the setup order.
class DrawOrderTimeline : public KeyedTimeline<DrawOrderFrame>
{
public:
    TimelineType Type() const override { return TimelineType::DrawOrder; }
    uint64_t PropertyId() const override;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    void SetToSetupPose(Skeleton& skeleton) const override;
};

// Events fired when an animation's time passes their keys.
class EventTimeline : public Timeline
{
public:
    // Kept sorted by time; `AddEvent` inserts in place.
    std::vector<Event> Events;

    void AddEvent(Event event);

    TimelineType Type() const override { return TimelineType::Event; }
    uint64_t PropertyId() const override;
    float Duration() const override { return Events.empty() ? 0 : Events.back().Time; }
    // Fires the events in (lastTime, time]; when `lastTime` is greater than `time`
    // the animation looped: those after `lastTime` and then those up to `time`.
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
};

} // namespace Zenvar::Skeletal
