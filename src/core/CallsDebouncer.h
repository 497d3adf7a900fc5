#pragma once

#include "platform/engine/EngineLoop.h"

#include <functional>
#include <memory>

namespace Zenvar
{

// Delays a call until input has been quiet for `delay` seconds of engine time and
// the previous call has finished: every Start pushes the call back, and OnReady
// never runs while the owner reports a call in progress. Main thread only.
class CallsDebouncer
{
public:
    CallsDebouncer() : CallsDebouncer(1.0f) {}
    explicit CallsDebouncer(float delay) : _delay(delay) {}
    ~CallsDebouncer();
    CallsDebouncer(const CallsDebouncer&) = delete;
    CallsDebouncer& operator=(const CallsDebouncer&) = delete;

    const std::function<void()>& OnReady() const { return _onReady; }
    void SetOnReady(std::function<void()> onReady) { _onReady = std::move(onReady); }

    // Set by the owner while its call runs.
    bool IsCallInProgress() const { return _isCallInProgress; }
    void SetIsCallInProgress(bool value) { _isCallInProgress = value; }

    // Restarts the wait: OnReady runs `delay` seconds after the last Start, once no call is in progress.
    void Start();
    // Cancels the pending call, if any.
    void Stop();

private:
    static Engine::Routine Pending(CallsDebouncer* self);

    std::function<void()> _onReady;
    bool _isCallInProgress = false;
    float _delay;
    std::shared_ptr<Engine::RoutineHandle> _coroutine;
};

} // namespace Zenvar
