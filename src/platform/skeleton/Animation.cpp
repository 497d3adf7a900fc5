/*
 * Holds a set of timelines and plays them together at one time. Each change to the set rebuilds a
 * sorted index of property ids, which HasTimeline searches.
 */
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Skeletal
{

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(std::move(name)), _timelines(std::move(timelines)), _duration(duration)
{
    IndexProperties();
}

void Animation::IndexProperties()
{
    _propertyIds.clear();
    for (const auto& timeline : _timelines)
        _propertyIds.push_back(timeline->PropertyId());
    // HasTimeline uses a binary search, which needs this order. Duplicate ids may stay; they don't
    // affect the lookup.
    std::sort(_propertyIds.begin(), _propertyIds.end());
}

void Animation::AddTimeline(std::unique_ptr<Timeline> timeline)
{
    // Read before the move below, which leaves the pointer null.
    _duration = std::max(_duration, timeline->Duration());
    _timelines.push_back(std::move(timeline));
    IndexProperties();
}

bool Animation::HasTimeline(uint64_t propertyId) const
{
    return std::binary_search(_propertyIds.begin(), _propertyIds.end(), propertyId);
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
                      float alpha) const
{
    if (loop && _duration > 0)
    {
        // With a duration of 2, a step from 1.5 to 2.5 becomes 1.5 to 0.5, so the timelines can
        // get a last time later than the current one.
        time = std::fmod(time, _duration);
        if (lastTime > 0)
            lastTime = std::fmod(lastTime, _duration);
    }
    for (const auto& timeline : _timelines)
        timeline->Apply(skeleton, lastTime, time, events, alpha);
}

const std::shared_ptr<Animation>& Animation::Empty()
{
    static const std::shared_ptr<Animation> empty =
        std::make_shared<Animation>("<empty>", std::vector<std::unique_ptr<Timeline>>{}, 0.0f);
    return empty;
}

} // namespace Zenvar::Skeletal
