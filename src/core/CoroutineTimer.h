#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/EngineLoop.h"

#include <memory>
#include <vector>

namespace Zenvar
{

// Raises a tick every `interval` seconds of engine time (scaled game time), from a
// routine that the engine resumes each frame, so ticks always come on the main
// thread. The first tick comes one interval after Start. Main thread only.
class CoroutineTimer
{
public:
    using TickHandler = Delegate<void()>;

    explicit CoroutineTimer(float interval) : _interval(interval) {}
    ~CoroutineTimer();
    CoroutineTimer(const CoroutineTimer&) = delete;
    CoroutineTimer& operator=(const CoroutineTimer&) = delete;

    // (Re)starts from zero: a running timer is stopped first and TotalInterval reset.
    void Start();
    // No further tick comes; TotalInterval keeps its value. A listener may call it
    // from inside its tick.
    void Stop();

    void AddOnTick(const TickHandler& handler) { _onTick.push_back(handler); }
    // Removes the last listener equal to `handler` (same target and method).
    void RemoveOnTick(const TickHandler& handler);

    // The intervals completed so far: (n - 1) x interval during the n-th tick, n x interval after it.
    float TotalInterval() const { return _totalInterval; }
    bool IsRunning() const { return _coroutine != nullptr; }

private:
    static Engine::Routine Tick(CoroutineTimer* self);
    void RaiseTick();

    float _interval;
    std::shared_ptr<Engine::RoutineHandle> _coroutine;
    std::vector<TickHandler> _onTick;
    float _totalInterval = 0;
};

} // namespace Zenvar
