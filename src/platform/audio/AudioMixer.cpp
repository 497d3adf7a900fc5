/*
 * Keeps volume groups as a tree below Master and lets named parameters set their decibels.
 * `AudioMixerGroup::Gain` turns the chain from a group to the top into one linear factor for the
 * sources.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Audio
{

// Multiplying gains adds decibels: -6 dB under -6 dB is -12 dB, about 0.25. One silent group
// silences those below it.
float AudioMixerGroup::Gain() const
{
    float gain = 1;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->_parent)
        gain *= AudioMixer::DecibelsToLinear(g->VolumeDecibels());
    return gain;
}

AudioMixer::AudioMixer()
{
    _groups.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr));
}

AudioMixerGroup& AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent)
{
    // Each group is allocated separately, so pointers held by children and parameters survive
    // growth of the vector.
    _groups.push_back(std::make_unique<AudioMixerGroup>(name, parent != nullptr ? parent : &Master()));
    return *_groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const
{
    for (const auto& group : _groups)
        if (group->Name() == name)
            return group.get();
    return nullptr;
}

void AudioMixer::ExposeVolume(const std::string& parameter, AudioMixerGroup& group)
{
    _parameters[parameter] = &group;
}

bool AudioMixer::SetFloat(const std::string& parameter, float decibels)
{
    auto it = _parameters.find(parameter);
    if (it == _parameters.end() || !std::isfinite(decibels))
        return false;
    it->second->SetVolumeDecibels(std::clamp(decibels, MinDecibels, 20.0f));
    return true;
}

std::optional<float> AudioMixer::GetFloat(const std::string& parameter) const
{
    auto it = _parameters.find(parameter);
    if (it == _parameters.end())
        return std::nullopt;
    return it->second->VolumeDecibels();
}

float AudioMixer::LinearToDecibels(float volume)
{
    // Written as a negation so that NaN also ends up at the minimum.
    if (!(volume > 0.0001f))
        return MinDecibels;
    return std::max(MinDecibels, 20 * std::log10(std::min(volume, 10.0f)));
}

float AudioMixer::DecibelsToLinear(float decibels)
{
    // The minimum maps to exact zero, where the formula would leave 0.0001.
    return decibels <= MinDecibels ? 0.0f : std::pow(10.0f, decibels / 20);
}

} // namespace Zenvar::Audio
