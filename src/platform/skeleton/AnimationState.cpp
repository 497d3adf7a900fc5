/*
 * Keeps a chain of entries for each track and turns elapsed time into poses and callbacks. The
 * _next links lead to what plays later, and the _mixingFrom links lead back to the entries still
 * fading out. Update moves the times, promotes queued entries and drops finished fades; Apply then
 * blends each chain onto the skeleton from oldest to newest. Changes are put in _queue as they
 * happen, and the listeners run from Drain once the tracks are consistent again.
 */
#include "platform/skeleton/AnimationState.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonException.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Zenvar::Skeletal
{

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const
{
    // The pair is ordered and matched by animation name, so a mix from one to the other says
    // nothing about the way back. A missing side, as on an empty track, gives the default.
    if (from != nullptr && to != nullptr)
    {
        auto it = _mixes.find({from->Name(), to->Name()});
        if (it != _mixes.end())
            return it->second;
    }
    return _defaultMix;
}

float TrackEntry::AnimationTime() const
{
    // With start 1, end 3 and track time 5, a loop gives 1 + fmod(5, 2) = 2, while a single play
    // holds at 3. A loop without a positive length stays at its start.
    const float duration = _animationEnd - _animationStart;
    if (_loop)
        return duration > 0 ? _animationStart + std::fmod(_trackTime, duration) : _animationStart;
    return std::min(_trackTime + _animationStart, _animationEnd);
}

bool TrackEntry::IsComplete() const
{
    return _trackTime >= _animationEnd - _animationStart;
}

AnimationState::AnimationState(std::shared_ptr<AnimationStateData> data) : _data(std::move(data))
{
    if (!_data)
        throw ArgumentNullException("data");
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const
{
    return track >= 0 && track < static_cast<int>(_tracks.size()) ? _tracks[track] : nullptr;
}

TrackEntry* AnimationState::EnsureTrack(int track)
{
    if (track < 0)
        throw ArgumentOutOfRangeException("track must be >= 0");
    if (track >= static_cast<int>(_tracks.size()))
        _tracks.resize(track + 1);
    // This points at the entry, not at its slot, so a later resize doesn't invalidate it while the
    // track still owns the entry. Null means the track is empty.
    return _tracks[track].get();
}

void AnimationState::Enqueue(EventKind kind, const std::shared_ptr<TrackEntry>& entry, Skeletal::Event fired)
{
    // Marked when queued rather than when the listeners run, so EndChain can't report the same end
    // twice.
    if (kind == EventKind::End)
        entry->_ended = true;
    _queue.push_back({kind, entry, std::move(fired)});
}

void AnimationState::Drain()
{
    // Listeners may set or clear animations; what they cause is queued behind and
    // run in the same loop, in order.
    if (_draining)
        return;
    _draining = true;
    for (size_t i = 0; i < _queue.size(); ++i)
    {
        // A copy, because a listener may queue more and make the vector reallocate. It also keeps
        // the entry alive until its listeners have returned.
        Queued item = _queue[i];
        TrackEntry& entry = *item.Entry;
        auto call = [&](const std::function<void(TrackEntry&)>& own, const auto& listeners)
        {
            if (own)
                own(entry);
            for (size_t k = 0; k < listeners.size(); ++k)
                listeners[k](entry);
        };
        switch (item.Kind)
        {
        case EventKind::Start:
            call(entry.Start, Start);
            break;
        case EventKind::Interrupt:
            call(entry.Interrupt, Interrupt);
            break;
        case EventKind::End:
            call(entry.End, End);
            break;
        case EventKind::Complete:
            call(entry.Complete, Complete);
            break;
        case EventKind::Event:
            if (entry.Event)
                entry.Event(entry, item.Fired);
            for (size_t k = 0; k < Event.size(); ++k)
                Event[k](entry, item.Fired);
            break;
        }
    }
    _queue.clear();
    _draining = false;
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, std::shared_ptr<Animation> animation, bool loop,
                                                     const TrackEntry* last)
{
    if (!animation)
        throw ArgumentNullException("animation");
    auto entry = std::make_shared<TrackEntry>();
    entry->_trackIndex = track;
    entry->_loop = loop;
    entry->_animationEnd = animation->Duration();
    // The mix is looked up before the next line moves the animation away.
    entry->_mixDuration = _data->GetMix(last ? last->_animation.get() : nullptr, animation.get());
    entry->_animation = std::move(animation);
    return entry;
}

// Queues an end for the entry and for everything still fading beneath it, newest first. The loop
// needs the _mixingFrom links, so callers cut them only afterwards. The _mixingTo pointers don't
// own their target and are cleared so that they can't outlive it.
void AnimationState::EndChain(const std::shared_ptr<TrackEntry>& entry)
{
    for (auto e = entry; e; e = e->_mixingFrom)
    {
        if (!e->_ended)
            Enqueue(EventKind::End, e);
        e->_mixingTo = nullptr;
    }
}

// Makes the entry current and either keeps the old one for a fade or ends it at once. The entry's
// mix duration must be final by now, because it decides between the two. No listener runs here;
// the caller drains once its own changes are done.
void AnimationState::SetCurrent(int track, std::shared_ptr<TrackEntry> entry)
{
    EnsureTrack(track);
    std::shared_ptr<TrackEntry> from = std::move(_tracks[track]);
    _tracks[track] = entry;
    if (from)
    {
        // Drops whatever was queued behind the old entry. When Update promotes a queued entry, its
        // local handle keeps that entry alive through this reset.
        from->_next.reset();
        Enqueue(EventKind::Interrupt, from);
        if (entry->_mixDuration > 0)
        {
            // The old entry keeps its own _mixingFrom, so replacing an entry in mid-fade makes the
            // chain longer instead of cutting the earlier fade short.
            entry->_mixingFrom = from;
            from->_mixingTo = entry.get();
            entry->_mixTime = 0;
        }
        else
        {
            EndChain(from);
            from->_mixingFrom.reset();
        }
    }
    Enqueue(EventKind::Start, entry);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop)
{
    TrackEntry* current = EnsureTrack(track);
    auto entry = NewEntry(track, std::move(animation), loop, current);
    SetCurrent(track, entry);
    Drain();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const std::string& name, bool loop)
{
    auto animation = _data->GetSkeletonData()->FindAnimation(name);
    if (!animation)
        throw ArgumentException("Animation not found: " + name);
    return SetAnimation(track, std::move(animation), loop);
}

std::shared_ptr<TrackEntry> AnimationState::AddEntry(int track, std::shared_ptr<Animation> animation, bool loop,
                                                     float delay, const float* mixDuration)
{
    TrackEntry* last = EnsureTrack(track);
    while (last != nullptr && last->_next)
        last = last->_next.get();
    auto entry = NewEntry(track, std::move(animation), loop, last);
    // Set before the delay is worked out below, since that subtracts the mix duration.
    if (mixDuration != nullptr)
        entry->_mixDuration = *mixDuration;
    if (last == nullptr)
    {
        SetCurrent(track, entry);
        // Start is already queued, so its listeners hear it in this Drain even if the entry still
        // has to wait out its delay.
        entry->_delay = std::max(delay, 0.0f);
        Drain();
        return entry;
    }
    if (delay <= 0)
    {
        // The delay is measured on the last entry's track time. A looping entry of length 2 at
        // time 3 ends its current loop at 2 * (1 + 1) = 4, so a requested delay of 0 with a mix of
        // 0.5 gives 3.5. Without looping, the end is 2, or the current time if that is already
        // later.
        const float duration = last->_animationEnd - last->_animationStart;
        float end = last->_trackTime;
        if (duration > 0)
            end = last->_loop ? duration * (1 + std::floor(last->_trackTime / duration))
                              : std::max(duration, last->_trackTime);
        delay = std::max(0.0f, delay + end - entry->_mixDuration);
    }
    entry->_delay = delay;
    last->_next = entry;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop,
                                                         float delay)
{
    return AddEntry(track, std::move(animation), loop, delay, nullptr);
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay)
{
    auto animation = _data->GetSkeletonData()->FindAnimation(name);
    if (!animation)
        throw ArgumentException("Animation not found: " + name);
    return AddAnimation(track, std::move(animation), loop, delay);
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int track, float mixDuration)
{
    TrackEntry* current = EnsureTrack(track);
    auto entry = NewEntry(track, Animation::Empty(), false, current);
    // Replaces the looked-up mix before SetCurrent reads it. The equal track end lets Update clear
    // the track after the fade.
    entry->_mixDuration = mixDuration;
    entry->_trackEnd = mixDuration;
    SetCurrent(track, entry);
    Drain();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay)
{
    auto entry = AddEntry(track, Animation::Empty(), false, delay, &mixDuration);
    entry->_trackEnd = mixDuration;
    return entry;
}

void AnimationState::SetEmptyAnimations(float mixDuration)
{
    for (size_t i = 0; i < _tracks.size(); ++i)
        if (_tracks[i])
            SetEmptyAnimation(static_cast<int>(i), mixDuration);
}

void AnimationState::ClearTrack(int track)
{
    if (track < 0 || track >= static_cast<int>(_tracks.size()) || !_tracks[track])
        return;
    // The local handle keeps the chain alive while its ends are queued. Clearing reports End but
    // no Interrupt.
    auto current = std::move(_tracks[track]);
    current->_next.reset();
    EndChain(current);
    current->_mixingFrom.reset();
    Drain();
}

void AnimationState::ClearTracks()
{
    for (size_t i = 0; i < _tracks.size(); ++i)
    {
        auto current = std::move(_tracks[i]);
        if (!current)
            continue;
        current->_next.reset();
        EndChain(current);
        current->_mixingFrom.reset();
    }
    _tracks.clear();
    Drain();
}

// Moves the entry's time and queues at most one Complete. The queue needs a shared handle, which
// is found by searching the tracks, so the entry must still be linked there: callers advance an
// entry before unlinking it and after making it current.
void AnimationState::Advance(TrackEntry& entry, float trackDelta)
{
    const float before = entry._trackTime;
    entry._trackTime += trackDelta;
    const float duration = entry._animationEnd - entry._animationStart;
    bool complete = false;
    // With a length of 2, a step from 1.5 to 4.5 compares 0 with 2 and reports one completion,
    // although two loop ends were passed. A loop without length completes on each step forward. A
    // single play reports once, which _completed remembers.
    if (entry._loop)
        complete = duration > 0 ? std::floor(before / duration) < std::floor(entry._trackTime / duration)
                                : trackDelta > 0;
    else if (!entry._completed && entry._trackTime >= duration)
    {
        complete = true;
        entry._completed = true;
    }
    if (complete)
    {
        for (size_t i = 0; i < _tracks.size(); ++i)
        {
            // Find the shared handle of this entry for the queue.
            for (auto e = _tracks[i]; e; e = e->_mixingFrom)
                if (e.get() == &entry)
                {
                    Enqueue(EventKind::Complete, e);
                    return;
                }
        }
    }
}

// Ages the fades below an entry, the oldest first, and returns true when none is left. The
// recursion makes an entry stay until everything beneath it has gone, even if its own fade-out
// time is over, so the chain shrinks only from its oldest end.
bool AnimationState::UpdateMixingFrom(TrackEntry& to, float delta)
{
    std::shared_ptr<TrackEntry> from = to._mixingFrom;
    if (!from)
        return true;
    const bool deeperFinished = UpdateMixingFrom(*from, delta);
    Advance(*from, delta * from->_timeScale);
    // The fade runs on the state's time; the time scales of the two entries don't change its
    // length.
    to._mixTime += delta;
    if (deeperFinished && to._mixTime >= to._mixDuration)
    {
        // The fade has finished: the old entry leaves the track.
        to._mixingFrom = from->_mixingFrom;
        from->_mixingFrom.reset();
        from->_mixingTo = nullptr;
        Enqueue(EventKind::End, from);
        return true;
    }
    return false;
}

void AnimationState::Update(float delta)
{
    delta *= _timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i)
    {
        // A handle of its own, because the slot may be replaced or emptied below while the entry
        // is still in use.
        std::shared_ptr<TrackEntry> current = _tracks[i];
        if (!current)
            continue;
        float currentDelta = delta * current->_timeScale;
        if (current->_delay > 0)
        {
            current->_delay -= delta;
            if (current->_delay > 0)
                continue;
            // Only the part of the step after the delay counts. A delay of 0.25 and a step of 1
            // leave -0.75, so the entry moves by 0.75 times its time scale.
            currentDelta = -current->_delay * current->_timeScale;
            current->_delay = 0;
        }
        if (std::shared_ptr<TrackEntry> next = current->_next)
        {
            // The queued delay is compared with the current entry's track time. At time 1.5 with a
            // movement of 1 and a delay of 2, the next entry is 0.5 late; at a time scale of 2
            // that is 0.25 of the state's time. A time scale of 0 would divide by zero, so it
            // counts as no leftover.
            const float nextTime = current->_trackTime + currentDelta - next->_delay;
            if (nextTime >= 0)
            {
                // The queued entry starts part-way into this step.
                const float leftover = current->_timeScale == 0 ? 0 : nextTime / current->_timeScale;
                next->_delay = 0;
                // The old entry gets its whole step first, so a completion it reaches is queued
                // ahead of its Interrupt.
                Advance(*current, currentDelta);
                UpdateMixingFrom(*current, delta);
                SetCurrent(static_cast<int>(i), next);
                next->_trackTime = 0;
                Advance(*next, leftover * next->_timeScale);
                // SetCurrent set the mix time to 0, so the fade is given the same head start as
                // the entry.
                if (next->_mixingFrom)
                    next->_mixTime = leftover;
                continue;
            }
        }
        else if (!current->_mixingFrom && current->_trackTime + currentDelta >= current->_trackEnd)
        {
            // An entry with an end of its own (an empty animation) has run out.
            Advance(*current, currentDelta);
            _tracks[i].reset();
            EndChain(current);
            continue;
        }
        Advance(*current, currentDelta);
        UpdateMixingFrom(*current, delta);
    }
    Drain();
}

void AnimationState::Apply(Skeleton& skeleton)
{
    // A property starts each track at the value the lower tracks gave it this call,
    // or at the setup pose when none of them keys it.
    std::vector<Keyed> touched;
    touched.reserve(_lastTouched.size());
    auto& touchedIds = _touchedIds;
    touchedIds.clear();
    std::vector<Skeletal::Event> fired;
    for (size_t i = 0; i < _tracks.size(); ++i)
    {
        const std::shared_ptr<TrackEntry>& current = _tracks[i];
        if (!current || current->_delay > 0)
            continue;

        // The entries of the track from the oldest fading one to the current one.
        std::vector<TrackEntry*> chain;
        for (TrackEntry* e = current.get(); e != nullptr; e = e->_mixingFrom.get())
            chain.push_back(e);
        // Oldest first, because each entry is blended over the result of those before it.
        std::reverse(chain.begin(), chain.end());

        // Each property keyed anywhere in the chain, with its value before this track.
        auto& keyed = _keyed;
        keyed.clear();
        auto& keyedIds = _keyedIds;
        keyedIds.clear();
        for (TrackEntry* e : chain)
            for (const auto& timeline : e->_animation->Timelines())
            {
                if (timeline->Type() == TimelineType::Event)
                    continue;
                const uint64_t id = timeline->PropertyId();
                if (!keyedIds.insert(id).second)
                    continue;
                // Only the first track to key a property resets it. For a higher track the id is
                // already present, so the lower result stays and becomes the base captured below.
                if (touchedIds.insert(id).second)
                {
                    timeline->SetToSetupPose(skeleton);
                    // The owning animation is stored too, since the timeline pointer must still be
                    // valid in the next call, when the entry may be gone.
                    touched.push_back({id, e->_animation, timeline.get()});
                }
                keyed.push_back({timeline.get(), timeline->Capture(skeleton)});
            }

        for (size_t k = 0; k < chain.size(); ++k)
        {
            TrackEntry* e = chain[k];
            float alpha = e->_alpha;
            // The oldest entry has nothing to fade in over and uses its plain alpha. The others
            // scale theirs by the elapsed mix: 0.1 of 0.4 seconds gives a quarter.
            if (k > 0)
                alpha *= e->_mixDuration > 0 ? std::min(1.0f, e->_mixTime / e->_mixDuration) : 1.0f;
            const float time = e->AnimationTime();
            const bool newest = k + 1 == chain.size();
            fired.clear();
            // Only the current entry gets a list for events, which keeps fading entries silent.
            e->_animation->Apply(skeleton, e->_animationLast, time, e->_loop, newest ? &fired : nullptr, alpha);
            // What only the entries before this one key fades back to where the track started.
            if (k > 0)
                for (const auto& [timeline, base] : keyed)
                    if (timeline->IsContinuous() && !e->_animation->HasTimeline(timeline->PropertyId()))
                        timeline->BlendTo(skeleton, base, alpha);
            // Recorded for fading entries as well, so each entry's next call continues from the
            // time it was last applied at.
            e->_animationLast = time;
            if (newest)
                for (auto& event : fired)
                    Enqueue(EventKind::Event, current, std::move(event));
        }
    }
    // Properties no track keys any more (their entries ended) return to the setup pose.
    for (const Keyed& last : _lastTouched)
        if (!touchedIds.contains(last.Id))
            last.Timeline->SetToSetupPose(skeleton);
    // Replaced only after the loop above has compared the old list with this call's ids.
    _lastTouched = std::move(touched);
    // Listeners run last, when the pose is complete and the scratch containers are no longer in
    // use, so one that calls Apply again can't disturb this pass.
    Drain();
}

} // namespace Zenvar::Skeletal
