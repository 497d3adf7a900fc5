#pragma once

#include "core/Async.h"
#include "core/CrashManager.h"
#include "core/Runtime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/tasks/Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zenvar::Testing
{

// Captures the engine log for assertions and keeps it off the console.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<Engine::LogType, std::string>> Lines() const;
    bool Contains(const std::string& text) const;
    size_t Count(Engine::LogType type) const;
    void Clear();

private:
    void OnLog(Engine::LogType type, const std::string& line);
    mutable std::mutex _mutex;
    std::vector<std::pair<Engine::LogType, std::string>> _lines;
    Engine::Debug::Handler _handler;
};

// Drives the engine loop frame by frame on a manual clock, with the test's thread
// as the main thread and the async runtime and crash manager loaded. Nothing here
// sleeps for time to pass: time moves only through Step/Advance.
class EngineHarness
{
public:
    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    ManualClock& Clock() { return *_clock; }
    LogCapture& Log() { return _log; }

    // Advances the clock by `millisecondsPerFrame`, then runs one frame; `frames` times.
    void Step(int frames = 1, int millisecondsPerFrame = 16);
    // Moves time without running a frame.
    void Advance(int milliseconds) { _clock->AdvanceMilliseconds(milliseconds); }

    // Steps frames until the predicate holds. Between frames it waits (bounded, real
    // time) for work posted by pool threads, instead of spinning through frames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000);

    // While on, StepUntil moves the clock no faster than real time passes. A wait for
    // an outside event (a socket's reply) then cannot run the manual clock past a
    // time-out that the event, arriving in real time, would have met; stepping 16 ms
    // per frame would move it as fast as the machine runs frames. The frame budget
    // then counts as the real time those frames would have covered.
    void SetPacedToRealTime(bool paced) { _paced = paced; }

    // Runs frames until an operation's context has completed.
    bool RunUntilComplete(const AsyncContext& ctx, int maxFrames = 2000);

private:
    std::shared_ptr<ManualClock> _clock;
    LogCapture _log;
    // Started and stopped as the client does it.
    std::unique_ptr<Runtime> _runtime;
    bool _paced = false;
};

} // namespace Zenvar::Testing
