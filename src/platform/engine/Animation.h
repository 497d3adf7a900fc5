#pragma once

#include "platform/engine/AnimationClip.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Engine
{

// Plays transform clips by name on its object and the objects under it; a cross-fade
// blends from the clips that play to the new one over a time.
class Animation : public Component
{
public:
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(_states.size()); }
    bool HasClip(std::string_view name) const { return Find(name) != nullptr; }

    // Starts the clip from its beginning, stopping the others; false for an unknown name.
    bool Play(std::string_view name);
    // Fades the named clip in and every other playing clip out over `fadeLength` seconds.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // Seconds into the named clip, or 0 when it does not play.
    float GetTime(std::string_view name) const;

protected:
    void Update() override;

private:
    struct State
    {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        bool playing = false;
        float time = 0;
        float weight = 0;
        float targetWeight = 0;
        float fadeSpeed = 0;
    };
    State* Find(std::string_view name) const;
    void Apply();

    std::vector<State> _states;
};

} // namespace Zenvar::Engine
