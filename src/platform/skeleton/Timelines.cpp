/*
 * Poses a skeleton from keyed timelines and collects the events that a stretch of time passes. For
 * bones and colours, Apply finds the last key at or before the time, eases toward the next key
 * through Progress and Curve::Evaluate, then moves the skeleton's current value toward the result
 * by alpha. Attachments and draw order switch at their keys instead. Because blending starts from
 * whatever value the skeleton holds, the order in which timelines are applied affects the pose.
 */
#include "platform/skeleton/BoneTimelines.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SlotTimelines.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Skeletal
{

namespace
{

uint64_t MakeId(TimelineType type, int index)
{
    // The cast to uint32_t keeps a negative index from spreading its sign over the kind bits.
    // Color is 4, so slot 3 gives 0x0000000400000003.
    return (static_cast<uint64_t>(type) << 32) | static_cast<uint32_t>(index);
}

// Shortest turn from `from` to `to`, in degrees within -180..180.
float AngleDelta(float from, float to)
{
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough:
    // from 350 to 10 gives -340, which becomes 20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    return delta;
}

// Progress between key `frame` and the next for `time`, eased by the key's curve.
template <class Frame> float Progress(const std::vector<Frame>& frames, int frame, float time)
{
    // The caller must have checked that a key follows `frame`, since the next one is read
    // unconditionally.
    const Frame& a = frames[frame];
    const Frame& b = frames[frame + 1];
    const float span = b.Time - a.Time;
    // A span of zero or less counts as finished, which avoids the division. Keys at 1 and 3 with
    // time 1.5 give 0.25.
    const float linear = span <= 0 ? 1 : std::clamp((time - a.Time) / span, 0.0f, 1.0f);
    return a.Curve.Evaluate(linear);
}

} // namespace

float Curve::Evaluate(float percent) const
{
    switch (Type)
    {
    case CurveType::Linear:
        return percent;
    case CurveType::Stepped:
        // Holds the key's own value until the next key is reached.
        return percent >= 1 ? 1 : 0;
    case CurveType::Bezier:
        break;
    }
    // Cubic from (0,0) to (1,1) with control points (Cx1,Cy1), (Cx2,Cy2): find the
    // parameter whose x is `percent` by bisection (x grows with the parameter as long
    // as the control x values lie in 0..1, which the readers enforce), then take its y.
    auto bezier = [](float t, float p1, float p2)
    {
        // The end points are 0 and 1, so the first term of the cubic vanishes and the last is just
        // t cubed.
        const float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    float low = 0;
    float high = 1;
    // Each pass halves the interval, so 24 passes leave a width of about 6e-8, close to what a
    // float can resolve near 1.
    for (int i = 0; i < 24; ++i)
    {
        const float mid = (low + high) / 2;
        if (bezier(mid, Cx1, Cx2) < percent)
            low = mid;
        else
            high = mid;
    }
    return bezier((low + high) / 2, Cy1, Cy2);
}

uint64_t RotateTimeline::PropertyId() const
{
    return MakeId(TimelineType::Rotate, BoneIndex);
}

void RotateTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const
{
    const int frame = FindFrame(Frames, time);
    if (frame < 0)
        return;
    // Key angles are interpolated as plain numbers, so keys at 0 and 270 turn the long way round.
    // Only the blend from the current rotation below takes the shortest way.
    float angle = Frames[frame].Angle;
    if (frame + 1 < static_cast<int>(Frames.size()))
        angle += (Frames[frame + 1].Angle - angle) * Progress(Frames, frame, time);
    Bone& bone = *skeleton.Bones()[BoneIndex];
    const float target = bone.Data().Rotation + angle;
    bone.Rotation += AngleDelta(bone.Rotation, target) * alpha;
    // The shortest turn may end a full turn away from the target: from 350 toward 10 it reaches
    // 370. Full alpha therefore stores the target itself.
    if (alpha >= 1)
        bone.Rotation = target;
}

PoseValue RotateTimeline::Capture(const Skeleton& skeleton) const
{
    return {skeleton.Bones()[BoneIndex]->Rotation, 0, 0, 0};
}

void RotateTimeline::BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const
{
    Bone& bone = *skeleton.Bones()[BoneIndex];
    bone.Rotation += AngleDelta(bone.Rotation, value[0]) * alpha;
}

void RotateTimeline::SetToSetupPose(Skeleton& skeleton) const
{
    Bone& bone = *skeleton.Bones()[BoneIndex];
    bone.Rotation = bone.Data().Rotation;
}

uint64_t TranslateTimeline::PropertyId() const
{
    // One class keys either position or scale, so the kind is asked for rather than fixed here.
    return MakeId(Type(), BoneIndex);
}

void TranslateTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const
{
    const int frame = FindFrame(Frames, time);
    if (frame < 0)
        return;
    float x = Frames[frame].X;
    float y = Frames[frame].Y;
    if (frame + 1 < static_cast<int>(Frames.size()))
    {
        const float percent = Progress(Frames, frame, time);
        x += (Frames[frame + 1].X - x) * percent;
        y += (Frames[frame + 1].Y - y) * percent;
    }
    Bone& bone = *skeleton.Bones()[BoneIndex];
    if (IsScale)
    {
        // Scale keys multiply the setup scale, while position keys below are added to the setup
        // position. With a setup value of 2, a key of 1.5 means a scale of 3 but a position of
        // 3.5.
        const float targetX = bone.Data().ScaleX * x;
        const float targetY = bone.Data().ScaleY * y;
        bone.ScaleX += (targetX - bone.ScaleX) * alpha;
        bone.ScaleY += (targetY - bone.ScaleY) * alpha;
    }
    else
    {
        const float targetX = bone.Data().X + x;
        const float targetY = bone.Data().Y + y;
        bone.X += (targetX - bone.X) * alpha;
        bone.Y += (targetY - bone.Y) * alpha;
    }
}

PoseValue TranslateTimeline::Capture(const Skeleton& skeleton) const
{
    const Bone& bone = *skeleton.Bones()[BoneIndex];
    // Only the first two values carry data, and BlendTo picks the same pair of fields through
    // IsScale, so a captured value must go back to a timeline of the same sort.
    return IsScale ? PoseValue{bone.ScaleX, bone.ScaleY, 0, 0} : PoseValue{bone.X, bone.Y, 0, 0};
}

void TranslateTimeline::BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const
{
    Bone& bone = *skeleton.Bones()[BoneIndex];
    float& a = IsScale ? bone.ScaleX : bone.X;
    float& b = IsScale ? bone.ScaleY : bone.Y;
    a += (value[0] - a) * alpha;
    b += (value[1] - b) * alpha;
}

void TranslateTimeline::SetToSetupPose(Skeleton& skeleton) const
{
    Bone& bone = *skeleton.Bones()[BoneIndex];
    if (IsScale)
    {
        bone.ScaleX = bone.Data().ScaleX;
        bone.ScaleY = bone.Data().ScaleY;
    }
    else
    {
        bone.X = bone.Data().X;
        bone.Y = bone.Data().Y;
    }
}

uint64_t AttachmentTimeline::PropertyId() const
{
    return MakeId(TimelineType::Attachment, SlotIndex);
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const
{
    const int frame = FindFrame(Frames, time);
    // An attachment cannot be shown in part, so any alpha above zero switches it completely.
    if (frame < 0 || alpha <= 0)
        return;
    Slot& slot = *skeleton.Slots()[SlotIndex];
    const auto& name = Frames[frame].Name;
    slot.SetAttachment(name ? skeleton.GetAttachment(SlotIndex, *name) : nullptr);
}

void AttachmentTimeline::SetToSetupPose(Skeleton& skeleton) const
{
    Slot& slot = *skeleton.Slots()[SlotIndex];
    const auto& name = slot.Data().AttachmentName;
    slot.SetAttachment(name ? skeleton.GetAttachment(SlotIndex, *name) : nullptr);
}

uint64_t ColorTimeline::PropertyId() const
{
    return MakeId(TimelineType::Color, SlotIndex);
}

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const
{
    const int frame = FindFrame(Frames, time);
    if (frame < 0)
        return;
    Skeletal::Color c = Frames[frame].Color;
    if (frame + 1 < static_cast<int>(Frames.size()))
    {
        const float percent = Progress(Frames, frame, time);
        const auto& n = Frames[frame + 1].Color;
        c = {c.R + (n.R - c.R) * percent, c.G + (n.G - c.G) * percent, c.B + (n.B - c.B) * percent,
             c.A + (n.A - c.A) * percent};
    }
    // Reuses the blend toward a captured pose: at alpha 0.25 each channel covers a quarter of the
    // distance from its current value to the keyed one.
    BlendTo(skeleton, {c.R, c.G, c.B, c.A}, alpha);
}

PoseValue ColorTimeline::Capture(const Skeleton& skeleton) const
{
    const auto& c = skeleton.Slots()[SlotIndex]->Color;
    return {c.R, c.G, c.B, c.A};
}

void ColorTimeline::BlendTo(Skeleton& skeleton, const PoseValue& value, float alpha) const
{
    auto& c = skeleton.Slots()[SlotIndex]->Color;
    c.R += (value[0] - c.R) * alpha;
    c.G += (value[1] - c.G) * alpha;
    c.B += (value[2] - c.B) * alpha;
    c.A += (value[3] - c.A) * alpha;
}

void ColorTimeline::SetToSetupPose(Skeleton& skeleton) const
{
    Slot& slot = *skeleton.Slots()[SlotIndex];
    slot.Color = slot.Data().Color;
}

uint64_t DrawOrderTimeline::PropertyId() const
{
    // The draw order belongs to the whole skeleton, so there is no index to tell such timelines
    // apart and they all share one id.
    return MakeId(TimelineType::DrawOrder, 0);
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const
{
    const int frame = FindFrame(Frames, time);
    if (frame < 0 || alpha <= 0)
        return;
    const auto& order = Frames[frame].DrawOrder;
    auto& drawOrder = skeleton.DrawOrder();
    const auto& slots = skeleton.Slots();
    // The list is rebuilt from nothing on each call. It holds plain pointers to slots that the
    // skeleton owns.
    drawOrder.clear();
    if (!order)
    {
        for (const auto& slot : slots)
            drawOrder.push_back(slot.get());
        return;
    }
    // Each index must name an existing slot, and a slot missing from the key's order is missing
    // from the draw list too.
    for (int index : *order)
        drawOrder.push_back(slots[index].get());
}

void DrawOrderTimeline::SetToSetupPose(Skeleton& skeleton) const
{
    auto& drawOrder = skeleton.DrawOrder();
    drawOrder.clear();
    for (const auto& slot : skeleton.Slots())
        drawOrder.push_back(slot.get());
}

void EventTimeline::AddEvent(Event event)
{
    // upper_bound places the new event after those with an equal time, so simultaneous events fire
    // in the order they were added.
    auto at = std::upper_bound(Events.begin(), Events.end(), event.Time,
                               [](float time, const Event& e) { return time < e.Time; });
    Events.insert(at, std::move(event));
}

uint64_t EventTimeline::PropertyId() const
{
    return MakeId(TimelineType::Event, 0);
}

void EventTimeline::Apply(Skeleton&, float lastTime, float time, std::vector<Event>* events, float) const
{
    if (events == nullptr)
        return;
    // With events at 0, 0.2 and 0.9, going from 0.8 to 0.3 fires 0.9 first, then 0 and 0.2.
    if (lastTime > time)
    {
        // Looped: the rest of the previous pass, then the new pass from its start.
        for (const auto& event : Events)
            if (event.Time > lastTime)
                events->push_back(event);
        // The comparison below is strict, so the start must lie before zero for an event at time 0
        // to fire in the new pass.
        lastTime = -1;
    }
    for (const auto& event : Events)
        if (event.Time > lastTime && event.Time <= time)
            events->push_back(event);
}

} // namespace Zenvar::Skeletal
