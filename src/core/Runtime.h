#pragma once

#include <memory>

namespace Zenvar
{

class IClock;

// The process's runtime, started and stopped in one order for the client and for
// tests: the clock, the engine loop (the calling thread becomes the main thread),
// the async runtime, crash reporting and the counters; stopped in reverse. The
// static facades (EngineLoop, Async, CrashManager, Clock) keep working as before
// while a runtime is alive. One runtime at a time.
class Runtime
{
public:
    struct Options
    {
        // None: the system clock.
        std::shared_ptr<IClock> Clock;
    };

    explicit Runtime(Options options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The live runtime, or null.
    static Runtime* Current();

private:
    bool _ownsClock = false;
};

} // namespace Zenvar
