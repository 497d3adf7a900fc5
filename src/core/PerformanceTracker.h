#pragma once

#include <cstdint>

namespace Zenvar
{

// Minimum, maximum and average of the measured frame rate over the frames since it was
// made or last reset. It registers with the performance manager while that is loaded.
class PerformanceTracker
{
public:
    PerformanceTracker();
    ~PerformanceTracker();
    PerformanceTracker(const PerformanceTracker&) = delete;
    PerformanceTracker& operator=(const PerformanceTracker&) = delete;

    int32_t MinFrameRate() const { return _minFrameRate; }
    int32_t MaxFrameRate() const { return _maxFrameRate; }
    int32_t AvgFrameRate() const { return _avgFrameRate; }

    void AddFrame(int32_t frameRate);
    void Reset();
    void Dispose();

private:
    int32_t _minFrameRate = 0;
    int32_t _maxFrameRate = 0;
    int32_t _avgFrameRate = 0;
    int32_t _totalFrameRate = 0;
    int32_t _totalFrames = 0;
    bool _disposed = false;
};

} // namespace Zenvar
