#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <span>

namespace Zenvar::Audio
{

// Samples pushed by a decoder thread (radio, video) and pulled by the mixer; a source
// playing a feed plays what has arrived and silence while it waits.
class LiveAudioFeed
{
public:
    LiveAudioFeed(int channels, int frequency, size_t maxBufferedFrames = 48000 * 4);

    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }

    // Appends interleaved samples; the oldest are dropped when more than the buffer
    // holds are waiting. Returns the frames kept.
    size_t Push(std::span<const float> samples);
    // Takes one frame into `frame` (Channels() values); false when none is waiting.
    bool Pop(float* frame);
    size_t BufferedFrames() const;
    void Clear();

private:
    int _channels;
    int _frequency;
    size_t _maxFrames;
    mutable std::mutex _mutex;
    std::deque<float> _samples;
};

} // namespace Zenvar::Audio
