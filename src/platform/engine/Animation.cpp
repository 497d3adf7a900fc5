/*
 * Plays named clips by blending their curves into the transforms of the object and its
 * descendants. Play and CrossFade only set up the per-clip state: time, weight, target weight and
 * fade speed. Update advances that state each frame, and Apply turns the playing clips into one
 * weighted average per transform value and writes it. Stopping a clip does not restore the earlier
 * pose; the transforms keep what was last written.
 */
#include "platform/engine/Animation.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <map>

namespace Zenvar::Engine
{

// Keeps at most one curve per path and property, so setting the same pair again replaces the curve
// in place.
void AnimationClip::SetCurve(std::string path, TransformProperty property, AnimationCurve curve)
{
    for (auto& binding : _curves)
        if (binding.path == path && binding.property == property)
        {
            binding.curve = std::move(curve);
            return;
        }
    _curves.push_back({std::move(path), property, std::move(curve)});
}

float AnimationClip::Length() const
{
    float length = 0;
    for (auto& binding : _curves)
        length = std::max(length, binding.curve.Duration());
    return length;
}

// Replacing the clip of a known name keeps its time, weight and playing flag, so a running state
// carries on with the new clip.
void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name)
{
    if (State* existing = Find(name))
    {
        existing->clip = std::move(clip);
        return;
    }
    State state;
    state.name = std::move(name);
    state.clip = std::move(clip);
    _states.push_back(std::move(state));
}

void Animation::RemoveClip(std::string_view name)
{
    std::erase_if(_states, [&](auto& s) { return s.name == name; });
}

// The pointer goes into `_states` and is invalid once AddClip or RemoveClip changes the vector.
// The const_cast lets const queries and the methods that change a state share one lookup.
Animation::State* Animation::Find(std::string_view name) const
{
    for (auto& entry : _states)
        if (entry.name == name)
            return const_cast<State*>(&entry);
    return nullptr;
}

bool Animation::Play(std::string_view name)
{
    State* state = Find(name);
    // Checked before the others are stopped, so a failed call leaves the current playback
    // untouched.
    if (!state || !state->clip)
        return false;
    for (auto& entry : _states)
    {
        State* s = &entry;
        s->playing = false;
        s->weight = s->targetWeight = 0;
    }
    state->playing = true;
    state->time = 0;
    state->weight = state->targetWeight = 1;
    state->fadeSpeed = 0;
    // Shows the first pose at once instead of waiting for the next Update.
    Apply();
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength)
{
    State* state = Find(name);
    if (!state || !state->clip)
        return;
    // Without a positive length there is nothing to fade, and the division below would have no
    // usable result.
    if (fadeLength <= 0)
    {
        Play(name);
        return;
    }
    // Weight change per second: a fade of 0.5 s gives 2, so a frame of 0.1 s moves a weight by
    // 0.2.
    float speed = 1.0f / fadeLength;
    for (auto& entry : _states)
    {
        State* s = &entry;
        if (s == state)
            continue;
        s->targetWeight = 0;
        s->fadeSpeed = speed;
    }
    // A clip that is already playing, even one that is fading out, keeps its time and weight and
    // just turns towards 1, so there is no jump.
    if (!state->playing)
    {
        state->playing = true;
        state->time = 0;
        state->weight = 0;
    }
    state->targetWeight = 1;
    state->fadeSpeed = speed;
}

void Animation::Stop()
{
    for (auto& entry : _states)
    {
        State* s = &entry;
        s->playing = false;
        s->time = 0;
        s->weight = s->targetWeight = 0;
    }
}

void Animation::Stop(std::string_view name)
{
    if (State* s = Find(name))
    {
        s->playing = false;
        s->time = 0;
        s->weight = s->targetWeight = 0;
    }
}

bool Animation::IsPlaying() const
{
    return std::any_of(_states.begin(), _states.end(), [](auto& s) { return s.playing; });
}

bool Animation::IsPlaying(std::string_view name) const
{
    State* s = Find(name);
    return s && s->playing;
}

float Animation::GetTime(std::string_view name) const
{
    State* s = Find(name);
    return s && s->playing ? s->time : 0.0f;
}

void Animation::Update()
{
    float dt = Time::DeltaTime();
    bool any = false;
    for (auto& entry : _states)
    {
        State* s = &entry;
        if (!s->playing)
            continue;
        s->time += dt;
        if (s->fadeSpeed > 0)
        {
            // Moves towards the target from either side and clamps there, so a long frame cannot
            // overshoot. The clamp also makes the exact comparison below reliable.
            s->weight = s->weight < s->targetWeight
                            ? std::min(s->targetWeight, s->weight + s->fadeSpeed * dt)
                            : std::max(s->targetWeight, s->weight - s->fadeSpeed * dt);
            if (s->weight == s->targetWeight)
                s->fadeSpeed = 0;
            // A clip that has faded out stops here and adds nothing more to the pose.
            if (s->weight <= 0 && s->targetWeight <= 0)
            {
                s->playing = false;
                continue;
            }
        }
        float length = s->clip->Length();
        if (s->clip->GetWrapMode() == WrapMode::Once && s->time >= length)
        {
            // The last pose is applied once more, then the clip lets go.
            s->time = length;
            any = true;
            // Must run while the state still counts as playing, since Apply skips the others. A
            // clip of length 0 ends this way in its first Update.
            Apply();
            s->playing = false;
            s->time = 0;
            continue;
        }
        any = true;
    }
    if (any)
        Apply();
}

void Animation::Apply()
{
    // Blended values per target and property; unanimated values are left as they are.
    struct Sum
    {
        float value = 0;
        float weight = 0;
    };
    std::map<std::pair<Transform*, TransformProperty>, Sum> sums;
    for (auto& entry : _states)
    {
        State* s = &entry;
        // Skipping zero weights also guarantees that no sum is later divided by 0.
        if (!s->playing || s->weight <= 0)
            continue;
        float length = s->clip->Length();
        float t = s->time;
        // Only the local `t` is wrapped; the stored time keeps growing. At time 2.5 in a clip of
        // length 1, Loop samples 0.5.
        switch (s->clip->GetWrapMode())
        {
        case WrapMode::Loop:
            t = length > 0 ? Mathf::Repeat(t, length) : 0;
            break;
        case WrapMode::PingPong:
            t = length > 0 ? Mathf::PingPong(t, length) : 0;
            break;
        default:
            t = std::min(t, length);
        }
        for (auto& binding : s->clip->Curves())
        {
            Transform* target = binding.path.empty() ? &GetTransform() : GetTransform().Find(binding.path);
            // A path that leads to no object is passed over, and the clip's other curves still
            // apply.
            if (!target)
                continue;
            auto& sum = sums[{target, binding.property}];
            sum.value += binding.curve.Evaluate(t) * s->weight;
            sum.weight += s->weight;
        }
    }
    for (auto& [key, sum] : sums)
    {
        auto [target, property] = key;
        float v = sum.value / sum.weight;
        // Read again for each entry, so that writing y keeps the x an earlier entry has just set.
        Vector3 p = target->LocalPosition();
        Vector3 e = target->LocalEulerAngles();
        Vector3 sc = target->LocalScale();
        switch (property)
        {
        case TransformProperty::LocalPositionX:
            p.x = v;
            break;
        case TransformProperty::LocalPositionY:
            p.y = v;
            break;
        case TransformProperty::LocalPositionZ:
            p.z = v;
            break;
        case TransformProperty::LocalEulerX:
            e.x = v;
            break;
        case TransformProperty::LocalEulerY:
            e.y = v;
            break;
        case TransformProperty::LocalEulerZ:
            e.z = v;
            break;
        case TransformProperty::LocalScaleX:
            sc.x = v;
            break;
        case TransformProperty::LocalScaleY:
            sc.y = v;
            break;
        case TransformProperty::LocalScaleZ:
            sc.z = v;
            break;
        }
        // Relies on the enum order of position, Euler angles, scale; a property added elsewhere
        // would reach the wrong setter.
        if (property <= TransformProperty::LocalPositionZ)
            target->SetLocalPosition(p);
        else if (property <= TransformProperty::LocalEulerZ)
            target->SetLocalEulerAngles(e);
        else
            target->SetLocalScale(sc);
    }
}

} // namespace Zenvar::Engine
