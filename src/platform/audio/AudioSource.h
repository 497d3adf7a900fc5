#pragma once

#include "platform/audio/Spectrum.h"

#include <array>
#include <memory>
#include <vector>

namespace Zenvar::Audio
{

class AudioClip;
class AudioDevice;
class AudioMixerGroup;
class LiveAudioFeed;

// Plays a clip (or a live feed) into a mixer group, with one-shot plays beside it.
// All members may be used from any thread; the mixer reads them under the device lock.
class AudioSource
{
public:
    static constexpr size_t OutputHistory = 4096;

    explicit AudioSource(AudioDevice& device);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void SetClip(std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> Clip() const;
    void SetFeed(std::shared_ptr<LiveAudioFeed> feed);

    void SetVolume(float volume);
    float Volume() const;
    // Playback speed; also shifts the pitch. Clamped to 0.01..4.
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    void SetOutputGroup(AudioMixerGroup* group);
    void SetMute(bool mute);

    // 0 plays flat; 1 is fully attenuated by the distance to the listener.
    void SetSpatialBlend(float blend);
    void SetPosition(float x, float y, float z);
    void SetDistances(float minDistance, float maxDistance);

    void Play();
    void Stop();
    void Pause();
    bool IsPlaying() const;
    // Seconds into the clip.
    float Time() const;
    void SetTime(float seconds);

    // Plays `clip` once beside the source's own clip, at the source's volume times
    // `volumeScale`; stopping the source stops these too.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    // The last `samples.size()` samples this source sent to output `channel` (0 left,
    // 1 right), oldest first, after its volume.
    void GetOutputData(std::vector<float>& samples, int channel) const;
    // The magnitude spectrum of the last 2 × `spectrum.size()` output samples of
    // `channel` (see ComputeSpectrum); `spectrum.size()` is 64..2048, a power of two.
    void GetSpectrumData(std::vector<float>& spectrum, int channel, FFTWindow window) const;

private:
    friend class AudioDevice;

    struct Voice
    {
        std::shared_ptr<AudioClip> Clip;
        double Position = 0;
        float Scale = 1;
    };

    // Adds this source's sound for `frames` stereo frames into `out`. Device lock held.
    void MixInto(float* out, int frames, int outputRate, const std::array<float, 3>& listener);
    static bool MixVoice(Voice& voice, float* out, int frames, double step, float gain, bool loop,
                         float* history0, float* history1);

    AudioDevice& _device;
    std::shared_ptr<AudioClip> _clip;
    std::shared_ptr<LiveAudioFeed> _feed;
    Voice _main;
    std::vector<Voice> _oneShots;
    std::array<float, 8> _feedFrame{};
    double _feedPhase = 0;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _playing = false;
    bool _mute = false;
    AudioMixerGroup* _group = nullptr;
    float _spatialBlend = 0;
    std::array<float, 3> _position{};
    float _minDistance = 1;
    float _maxDistance = 500;
    std::vector<float> _history[2];
    size_t _historyPos = 0;
};

} // namespace Zenvar::Audio
