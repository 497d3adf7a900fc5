#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Audio
{

// Decoded sound: interleaved float samples in -1..1 at its own sample rate.
class AudioClip
{
public:
    // Clips longer than this are refused: a header may not make us allocate more.
    static constexpr uint64_t MaxSamples = 48000ull * 2 * 60 * 10;

    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

    // PCM WAV: 8, 16, 24 or 32-bit integers, or 32-bit floats; every chunk size is
    // checked against the data. Fails with `AudioException`.
    static std::shared_ptr<AudioClip> FromWav(std::string name, std::span<const uint8_t> wav);
    // Reads a decoder's output to its end: `read` fills the span it is given with
    // interleaved samples and returns how many it wrote (0 at the end). A stream
    // longer than `maxSamples` fails with `AudioException`.
    static std::shared_ptr<AudioClip> FromStream(std::string name, int channels, int frequency,
                                                 const std::function<size_t(std::span<float>)>& read,
                                                 uint64_t maxSamples = MaxSamples);
    static std::shared_ptr<AudioClip> FromFloats(std::string name, std::span<const float> samples, int channels,
                                                 int frequency);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    int SampleFrames() const { return static_cast<int>(_samples.size() / _channels); }
    float Length() const { return static_cast<float>(SampleFrames()) / _frequency; }
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::string _name;
    int _channels;
    int _frequency;
    std::vector<float> _samples;
};

} // namespace Zenvar::Audio
