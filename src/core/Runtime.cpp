#include "core/Runtime.h"

#include "core/Async.h"
#include "core/AsyncStats.h"
#include "core/CrashManager.h"
#include "core/GameStats.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/EngineLoop.h"
#include "platform/tasks/Clock.h"

#include <atomic>

namespace Zenvar
{

namespace
{
std::atomic<Runtime*> s_current{nullptr};
}

Runtime::Runtime(Options options)
{
    Runtime* expected = nullptr;
    if (!s_current.compare_exchange_strong(expected, this))
        throw InvalidOperationException("Runtime: a runtime is already running");
    if (options.Clock)
    {
        Clock::Set(std::move(options.Clock));
        _ownsClock = true;
    }
    Engine::EngineLoop::Initialize();
    Async::Load();
    CrashManager::Load();
    AsyncStats::Reset();
    GameStats::Reset();
}

Runtime::~Runtime()
{
    CrashManager::Unload();
    // The dispatcher ends on a pool thread; wait for it so nothing sees its late counts.
    auto dispatcher = Async::Unload();
    if (dispatcher.IsValid())
        dispatcher.Wait();
    // Let the shared queue's dispatcher and any posted continuations wind down.
    for (int i = 0; i < 20 && Engine::EngineLoop::MainContext().PendingCount() > 0; ++i)
        Engine::EngineLoop::Step();
    Engine::EngineLoop::Shutdown();
    if (_ownsClock)
        Clock::Reset();
    s_current = nullptr;
}

Runtime* Runtime::Current()
{
    return s_current;
}

} // namespace Zenvar
