#pragma once

#include <atomic>
#include <string>

namespace Zenvar::Audio
{

// A bus of the mixer: sources routed to it are scaled by its volume (in decibels)
// and by those of its parents.
class AudioMixerGroup
{
public:
    AudioMixerGroup(std::string name, AudioMixerGroup* parent) : _name(std::move(name)), _parent(parent) {}

    const std::string& Name() const { return _name; }
    AudioMixerGroup* Parent() const { return _parent; }

    // Set by the settings on the main thread, read by the mixer's thread.
    float VolumeDecibels() const { return _volumeDb.load(std::memory_order_relaxed); }
    void SetVolumeDecibels(float db) { _volumeDb.store(db, std::memory_order_relaxed); }

    // Linear gain of this group and its parents; -80 dB or less is silence.
    float Gain() const;

private:
    std::string _name;
    AudioMixerGroup* _parent;
    std::atomic<float> _volumeDb{0};
};

} // namespace Zenvar::Audio
