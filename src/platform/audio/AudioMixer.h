#pragma once

#include "platform/audio/AudioMixerGroup.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Audio
{

// The groups of the output ("Master" at the top) and the parameters exposed by name,
// each the volume of one group in decibels, as the settings set them.
class AudioMixer
{
public:
    static constexpr float MinDecibels = -80;

    AudioMixer();

    AudioMixerGroup& Master() { return *_groups.front(); }
    // Adds a group under `parent` (Master when none).
    AudioMixerGroup& AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(const std::string& name) const;

    // Makes `parameter` the volume of `group`.
    void ExposeVolume(const std::string& parameter, AudioMixerGroup& group);
    // False when no such parameter exists; values are clamped to -80..20 dB.
    bool SetFloat(const std::string& parameter, float decibels);
    std::optional<float> GetFloat(const std::string& parameter) const;

    // A 0..1 volume as a settings slider gives it, in decibels (0 is -80 dB).
    static float LinearToDecibels(float volume);
    static float DecibelsToLinear(float decibels);

private:
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::map<std::string, AudioMixerGroup*> _parameters;
};

} // namespace Zenvar::Audio
