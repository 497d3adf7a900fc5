#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Routine.h"
#include "platform/tasks/SynchronizationContext.h"

#include <chrono>
#include <memory>

namespace Zenvar::Engine
{

class RoutineHandle;

// The engine's frame loop on the main thread: measures time, runs the phases of
// the player loop in order, resumes routines, drains the main-thread context and
// counts rendered frames. Tests step it frame by frame on a manual clock.
class EngineLoop
{
public:
    // Makes the calling thread the main thread and installs its synchronisation context.
    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();
    static bool IsMainThread();

    static MainThreadContext& MainContext();

    // Runs one frame.
    static void Step();

    // The renderer's hook, called in the frame's rendering step.
    static void SetRenderCallback(Delegate<void()> render);
    // Whether frames are rendered (and counted as rendered frames).
    static void SetRenderingEnabled(bool enabled);

    // Starts a routine: it runs at once up to its first yield, then once per frame.
    static std::shared_ptr<RoutineHandle> StartRoutine(Routine routine);
    static void StopRoutine(const std::shared_ptr<RoutineHandle>& handle);
    static size_t RunningRoutineCount();

    // Frame pacing: the rate the runner aims for (0 or less: as fast as it can), and which
    // frames are rendered (every n-th; 1 renders each frame).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static int RenderFrameInterval();
    static void SetRenderFrameInterval(int interval);
    // Whether the current frame is one that renders under the interval.
    static bool WillCurrentFrameRender();
    static int VSyncCount();
    static void SetVSyncCount(int count);
    // The time a runner waits from the start of one frame to the start of the next.
    static std::chrono::nanoseconds FramePeriod();
};

// The handle of a started routine.
class RoutineHandle
{
public:
    explicit RoutineHandle(Routine routine) : _routine(std::move(routine)) {}
    bool IsDone() const { return _stopped || _routine.IsDone(); }
    bool IsWaiting() const { return _routine.IsWaiting(); }
    bool MoveNext() { return _routine.MoveNext(); }
    const CustomYieldInstruction* WaitingOn() const { return _routine.WaitingOn(); }

private:
    friend class EngineLoop;
    friend struct RoutineRunner;
    Routine _routine;
    bool _stopped = false;
    // The frame in which it last ran, so that it runs at most once per frame.
    int _ranInFrame = -1;
};

} // namespace Zenvar::Engine
