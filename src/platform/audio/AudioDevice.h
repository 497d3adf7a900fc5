#pragma once

#include "platform/audio/AudioMixer.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar::Audio
{

class AudioSource;

// The sound output: a mixer of every source into stereo float frames, driven by the
// system's audio callback when a device is open, or by `Render` on the silent device
// of headless runs (whose output tests read).
class AudioDevice
{
public:
    static constexpr int Channels = 2;

    // The silent device at `sampleRate`.
    static std::unique_ptr<AudioDevice> CreateSilent(int sampleRate = 48000);
    // The system's output; falls back to the silent device when none can be opened.
    static std::unique_ptr<AudioDevice> Open(int sampleRate = 48000);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int OutputSampleRate() const { return _sampleRate; }
    bool IsSilent() const { return _sdlDevice == 0; }
    AudioMixer& Mixer() { return _mixer; }

    // Where the listener is (the active camera's position).
    void SetListenerPosition(float x, float y, float z);

    // Mixes `frames` frames on the calling thread and returns them (interleaved
    // stereo); on the silent device this is how time passes for the sources.
    std::vector<float> Render(int frames);

    // The last `samples.size()` samples of output `channel`, oldest first.
    void GetOutputData(std::vector<float>& samples, int channel) const;

    // The lock the mixer holds while it reads the sources.
    std::mutex& Lock() const { return _mutex; }

private:
    friend class AudioSource;

    explicit AudioDevice(int sampleRate);
    void Mix(float* out, int frames);
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    static void Callback(void* self, unsigned char* stream, int length);

    int _sampleRate;
    uint32_t _sdlDevice = 0;
    AudioMixer _mixer;
    mutable std::mutex _mutex;
    std::vector<AudioSource*> _sources;
    std::array<float, 3> _listener{};
    std::vector<float> _history[Channels];
    size_t _historyPos = 0;
};

} // namespace Zenvar::Audio
