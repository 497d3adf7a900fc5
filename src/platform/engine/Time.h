#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// Frame time as the loop measured it at the start of the current frame.
class Time
{
public:
    static int FrameCount();
    static int RenderedFrameCount();
    // Scaled time since start and of the last frame, in seconds.
    static double TimeSinceStart();
    static float DeltaTime();
    // Unscaled.
    static double UnscaledTime();
    static float UnscaledDeltaTime();
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float MaximumDeltaTime();
    // Whether the loop is inside its fixed-update phase.
    static bool InFixedTimeStep();
};

} // namespace Zenvar::Engine
