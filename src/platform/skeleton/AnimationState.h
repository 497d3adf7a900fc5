#pragma once

#include "platform/skeleton/AnimationStateData.h"
#include "platform/skeleton/TrackEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <memory>
#include <vector>

namespace Zenvar::Skeletal
{

class Skeleton;
class Timeline;

// Plays animations on numbered tracks. Each track has a current entry, entries
// queued after it, and the entries it is still fading in over. `Update` advances
// time; `Apply` poses a skeleton. Higher tracks are applied over lower ones.
//
// Mixing: a new entry on a track fades in over the one it replaced during its mix
// duration; the pose is the blend of the two by the elapsed fraction (properties
// only the old one keys blend back to where the track started from: the lower
// tracks' result, or the setup pose where no lower track keys them). A property that
// no entry keys any more returns to the setup pose at the next `Apply`.
//
// Callbacks run in the order the changes happened, after the call that caused them
// (set, add, clear, update, apply): start when an entry becomes current, interrupt
// when another replaces it, complete at the end of each loop (or once at the end of
// a non-looping animation), end when it leaves the track (its mix-out finished, or
// it was cleared), and event for the events of the current entry's timelines.
// Events of entries that are mixing out are not fired.
class AnimationState
{
public:
    explicit AnimationState(std::shared_ptr<AnimationStateData> data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& Data() const { return *_data; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float timeScale) { _timeScale = timeScale; }

    void Update(float delta);
    void Apply(Skeleton& skeleton);

    // Plays `animation` now, replacing what the track plays and dropping its queue.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop);
    std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
    // Queues `animation` after the track's last entry. A delay of 0 or less starts it
    // when the last entry's animation ends (at the end of its current loop when
    // looping), earlier by the new entry's mix duration, plus the delay.
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop, float delay);
    std::shared_ptr<TrackEntry> AddAnimation(int track, const std::string& name, bool loop, float delay);
    // Fades the track out to nothing over `mixDuration`; the track is cleared then.
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int track, float mixDuration);
    std::shared_ptr<TrackEntry> AddEmptyAnimation(int track, float mixDuration, float delay);
    void SetEmptyAnimations(float mixDuration);

    void ClearTrack(int track);
    void ClearTracks();

    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    const std::vector<std::shared_ptr<TrackEntry>>& Tracks() const { return _tracks; }

    // Listeners of every entry of this state.
    std::vector<std::function<void(TrackEntry&)>> Start;
    std::vector<std::function<void(TrackEntry&)>> Interrupt;
    std::vector<std::function<void(TrackEntry&)>> End;
    std::vector<std::function<void(TrackEntry&)>> Complete;
    std::vector<std::function<void(TrackEntry&, const Event&)>> Event;

private:
    enum class EventKind
    {
        Start,
        Interrupt,
        End,
        Complete,
        Event
    };
    // A property keyed in the last `Apply`, with the animation that keeps its timeline alive.
    struct Keyed
    {
        uint64_t Id;
        std::shared_ptr<Animation> Owner;
        const Skeletal::Timeline* Timeline;
    };
    struct Queued
    {
        EventKind Kind;
        std::shared_ptr<TrackEntry> Entry;
        Skeletal::Event Fired;
    };

    std::shared_ptr<TrackEntry> NewEntry(int track, std::shared_ptr<Animation> animation, bool loop,
                                         const TrackEntry* last);
    void SetCurrent(int track, std::shared_ptr<TrackEntry> entry);
    std::shared_ptr<TrackEntry> AddEntry(int track, std::shared_ptr<Animation> animation, bool loop, float delay,
                                         const float* mixDuration);
    void Advance(TrackEntry& entry, float trackDelta);
    bool UpdateMixingFrom(TrackEntry& to, float delta);
    void EndChain(const std::shared_ptr<TrackEntry>& entry);
    void Enqueue(EventKind kind, const std::shared_ptr<TrackEntry>& entry, Skeletal::Event fired = {});
    void Drain();
    TrackEntry* EnsureTrack(int track);

    std::shared_ptr<AnimationStateData> _data;
    std::vector<std::shared_ptr<TrackEntry>> _tracks;
    std::vector<Queued> _queue;
    std::vector<Keyed> _lastTouched;
    // Scratch of `Apply`, kept to spare allocations each frame.
    std::unordered_set<uint64_t> _touchedIds;
    std::unordered_set<uint64_t> _keyedIds;
    std::vector<std::pair<const Skeletal::Timeline*, std::array<float, 4>>> _keyed;
    bool _draining = false;
    float _timeScale = 1;
};

} // namespace Zenvar::Skeletal
