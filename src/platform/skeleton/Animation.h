#pragma once

#include "platform/skeleton/EventData.h"
#include "platform/skeleton/Timeline.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar::Skeletal
{

class Skeleton;

// A named set of timelines over `Duration` seconds.
class Animation
{
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& Name() const { return _name; }
    float Duration() const { return _duration; }
    void SetDuration(float duration) { _duration = duration; }
    const std::vector<std::unique_ptr<Timeline>>& Timelines() const { return _timelines; }

    // Adds a timeline (an event timeline made in code, say); the duration grows to
    // cover it.
    void AddTimeline(std::unique_ptr<Timeline> timeline);
    bool HasTimeline(uint64_t propertyId) const;

    // Poses the skeleton at `time`; with `loop` the times wrap at the duration.
    // Events between `lastTime` and `time` are appended to `events` when given.
    void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
               float alpha) const;

    // The shared animation without timelines that the empty-animation calls mix to.
    static const std::shared_ptr<Animation>& Empty();

private:
    void IndexProperties();

    std::string _name;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    float _duration;
    // Sorted, for the mixing's "does this animation key that" questions.
    std::vector<uint64_t> _propertyIds;
};

} // namespace Zenvar::Skeletal
