#pragma once

#include "platform/skeleton/EventData.h"

#include <functional>
#include <limits>
#include <memory>

namespace Zenvar::Skeletal
{

class Animation;
class AnimationState;

// One animation played on one track of an animation state, from when it is set or
// queued until its end. Callers may keep the entry after it ended; it is then only
// a record.
class TrackEntry
{
public:
    const std::shared_ptr<Skeletal::Animation>& Animation() const { return _animation; }
    int TrackIndex() const { return _trackIndex; }

    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    // Multiplies the time the entry advances by; 0 holds it.
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float timeScale) { _timeScale = timeScale; }
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha; }
    // Seconds over which the entry fades in over the one it replaced.
    float MixDuration() const { return _mixDuration; }
    void SetMixDuration(float seconds) { _mixDuration = seconds; }
    float MixTime() const { return _mixTime; }
    // Track time of the previous entry at which a queued entry starts.
    float Delay() const { return _delay; }
    void SetDelay(float delay) { _delay = delay; }
    // Seconds of animation time played since the entry started.
    float TrackTime() const { return _trackTime; }
    void SetTrackTime(float time) { _trackTime = time; }
    // Track time at which the entry ends by itself (only empty animations set one).
    float TrackEnd() const { return _trackEnd; }
    void SetTrackEnd(float time) { _trackEnd = time; }
    float AnimationStart() const { return _animationStart; }
    void SetAnimationStart(float time) { _animationStart = time; }
    float AnimationEnd() const { return _animationEnd; }
    void SetAnimationEnd(float time) { _animationEnd = time; }
    float AnimationLast() const { return _animationLast; }

    // The animation time for the current track time: wrapped when looping, held at
    // the end when not.
    float AnimationTime() const;

    // The entry this one is fading in over, and the one fading in over this one.
    const std::shared_ptr<TrackEntry>& MixingFrom() const { return _mixingFrom; }
    TrackEntry* MixingTo() const { return _mixingTo; }
    bool IsMixingOut() const { return _mixingTo != nullptr; }
    // The entry queued to play after this one.
    const std::shared_ptr<TrackEntry>& Next() const { return _next; }
    bool IsComplete() const;
    bool HasEnded() const { return _ended; }

    // Callbacks of this entry; the state's own listeners are called after them.
    std::function<void(TrackEntry&)> Start;
    std::function<void(TrackEntry&)> Interrupt;
    std::function<void(TrackEntry&)> End;
    std::function<void(TrackEntry&)> Complete;
    std::function<void(TrackEntry&, const Skeletal::Event&)> Event;

private:
    friend class AnimationState;

    std::shared_ptr<Skeletal::Animation> _animation;
    int _trackIndex = 0;
    bool _loop = false;
    float _timeScale = 1;
    float _alpha = 1;
    float _mixDuration = 0;
    float _mixTime = 0;
    float _delay = 0;
    float _trackTime = 0;
    float _trackEnd = std::numeric_limits<float>::max();
    float _animationStart = 0;
    float _animationEnd = 0;
    float _animationLast = -1;
    bool _completed = false;
    bool _ended = false;
    std::shared_ptr<TrackEntry> _mixingFrom;
    TrackEntry* _mixingTo = nullptr;
    std::shared_ptr<TrackEntry> _next;
};

} // namespace Zenvar::Skeletal
