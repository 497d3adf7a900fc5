/*
 * Keeps the process-wide state of the async runtime and moves work between the main thread and the
 * pool. Load records the calling thread and its synchronisation context and then builds the shared
 * function queue; Unload takes both away again. The thread switches and main-thread calls compare
 * against or post to that recorded context, so their behaviour depends on whether Load has run.
 * Handlers for escaped exceptions live in a separate map with its own lock and are unaffected by
 * Load and Unload.
 */
#include "core/Async.h"

#include "core/AsyncQueue.h"
#include "core/AsyncStats.h"
#include "core/FunctionWorker.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/tasks/ThreadPool.h"
#include "platform/tasks/Tasks.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace Zenvar
{

namespace
{
// A non-null mainContext is what marks the runtime as loaded. The context is only pointed to,
// while the queue is owned here.
struct RuntimeState
{
    std::mutex mutex;
    std::thread::id mainThreadId;
    SynchronizationContext* mainContext = nullptr;
    std::unique_ptr<FunctionQueue> functionQueue;
};

RuntimeState& R()
{
    static RuntimeState r;
    return r;
}

// Written by module load and unload steps, read from any thread.
std::mutex s_handlerMutex;
// Callers hold s_handlerMutex around every use of the returned map.
std::map<std::type_index, std::function<void(std::exception_ptr)>>& Handlers()
{
    static std::map<std::type_index, std::function<void(std::exception_ptr)>> handlers;
    return handlers;
}
} // namespace

int Async::FunctionQueueConcurrencyFor(int processorCount)
{
    // Examples: 4 processors give 2, 6 give 4, 16 give 8. A count of 0, which the standard library
    // reports when it cannot tell, gives 2.
    return std::min(std::max(processorCount - 2, MinFunctionQueueConcurrency), MaxFunctionQueueConcurrency);
}

void Async::Load()
{
    auto& r = R();
    std::unique_lock lock(r.mutex);
    if (r.mainContext)
        return;
    auto* context = SynchronizationContext::Current();
    // A thread without a context gets the engine loop's installed, so that later comparisons of
    // its current context with the recorded one succeed.
    if (!context)
    {
        context = &Engine::EngineLoop::MainContext();
        SynchronizationContext::SetCurrent(context);
    }
    r.mainThreadId = std::this_thread::get_id();
    r.mainContext = context;
    // The queue is built without the lock. A second Load arriving meanwhile finds mainContext set
    // and returns.
    lock.unlock();
    int processors = static_cast<int>(std::thread::hardware_concurrency());
    auto queue = std::make_unique<FunctionQueue>(FunctionQueueConcurrencyFor(processors), &AsyncStats::QueueWaitCount,
                                                 &AsyncStats::QueueRunCount);
    lock.lock();
    r.functionQueue = std::move(queue);
}

Task<> Async::Unload()
{
    auto& r = R();
    std::unique_ptr<FunctionQueue> queue;
    {
        std::lock_guard lock(r.mutex);
        r.mainThreadId = {};
        r.mainContext = nullptr;
        queue = std::move(r.functionQueue);
    }
    // Nothing was loaded, or an earlier Unload already took the queue.
    if (!queue)
        return Tasks::CompletedTask();
    return queue->Dispose();
}

bool Async::IsLoaded()
{
    auto& r = R();
    std::lock_guard lock(r.mutex);
    return r.mainContext != nullptr;
}

bool Async::IsMainThread()
{
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // While unloaded, whichever thread asks counts as the main one, so RunOnMainThread then runs
    // its action inline.
    return !r.mainContext || r.mainThreadId == std::this_thread::get_id();
}

SynchronizationContext* Async::MainThreadSynchronizationContext()
{
    auto& r = R();
    std::lock_guard lock(r.mutex);
    return r.mainContext;
}

SynchronizationContext* Async::MainThreadSScheduler() { return MainThreadSynchronizationContext(); }

int Async::QueueConcurrency() { return SharedFunctionQueue().MaxConcurrency(); }

FunctionQueue& Async::SharedFunctionQueue()
{
    auto& r = R();
    std::lock_guard lock(r.mutex);
    if (!r.functionQueue)
        throw NullReferenceException("The async runtime is not loaded.");
    // The reference outlives the lock but must not be used past Unload, which takes the queue
    // away.
    return *r.functionQueue;
}

void Async::RunOnMainThread(std::function<void()> action)
{
    if (IsMainThread())
    {
        action();
        return;
    }
    auto* context = MainThreadSynchronizationContext();
    // The runtime was unloaded between the two checks; the action runs on the calling thread
    // rather than being lost.
    if (!context)
    {
        action();
        return;
    }
    context->Post(std::move(action));
}

namespace
{
Task<> RunAtRenderFrame(AsyncContext ctx, std::function<void()> action, int target)
{
    while (Engine::Time::RenderedFrameCount() != target)
    {
        if (ctx.IsCancelled())
            break;
        co_await ctx.Yield();
    }
    if (!ctx.IsCancelled())
        action();
}
} // namespace

AsyncContext Async::RunNextRenderFrame(std::function<void()> action, int frames)
{
    // The target is fixed at the call, not when the posted body starts: at count 100 with 3 frames
    // it is 103.
    int target = Engine::Time::RenderedFrameCount() + frames;
    return Run([action = std::move(action), target](const AsyncContext& ctx) {
        return RunAtRenderFrame(ctx, action, target);
    });
}

std::shared_ptr<Engine::RoutineHandle> Async::StartCoroutine(Engine::Routine routine)
{
    return Engine::EngineLoop::StartRoutine(std::move(routine));
}

void Async::StopCoroutine(const std::shared_ptr<Engine::RoutineHandle>& handle)
{
    if (handle)
        Engine::EngineLoop::StopRoutine(handle);
}

AsyncContext Async::Current()
{
    auto ctx = AsyncContext::Current();
    if (!ctx)
        throw NullReferenceException();
    return ctx;
}

void Async::SetHandler(std::type_index type, std::function<void(std::exception_ptr)> handler)
{
    std::lock_guard lock(s_handlerMutex);
    Handlers()[type] = std::move(handler);
}

void Async::ClearHandler(std::type_index type)
{
    std::lock_guard lock(s_handlerMutex);
    Handlers().erase(type);
}

bool Async::TryHandleUncaughtException(std::exception_ptr e)
{
    if (!e)
        return false;
    // std::type_index has no default constructor, so void holds the place until the catch block
    // finds the real type.
    std::type_index type = typeid(void);
    try
    {
        std::rethrow_exception(e);
    }
    catch (const std::exception& ex)
    {
        // Through the reference, typeid yields the dynamic type, and the lookup needs an exact
        // match: a handler for std::runtime_error is not found for a std::range_error.
        type = typeid(ex);
    }
    catch (...)
    {
        return false;
    }
    std::function<void(std::exception_ptr)> handler;
    {
        std::lock_guard lock(s_handlerMutex);
        auto it = Handlers().find(type);
        if (it == Handlers().end())
            return false;
        // Copied so that the handler runs without the lock and may itself set or clear handlers
        // without deadlock.
        handler = it->second;
    }
    handler(e);
    return true;
}

bool SwitchToMainThreadAwaiter::await_ready() const noexcept
{
    // Contexts are compared, not thread ids. While unloaded, a thread without a context compares
    // null with null and goes on without suspending.
    return SynchronizationContext::Current() == Async::MainThreadSynchronizationContext();
}

void SwitchToMainThreadAwaiter::await_suspend(std::coroutine_handle<> h) const
{
    auto* context = Async::MainThreadSynchronizationContext();
    if (!context)
        throw NullReferenceException("The async runtime is not loaded.");
    context->Post([h] { h.resume(); });
}

bool SwitchToWorkerThreadAwaiter::await_ready() const noexcept
{
    return SynchronizationContext::Current() != Async::MainThreadSynchronizationContext();
}

void SwitchToWorkerThreadAwaiter::await_suspend(std::coroutine_handle<> h) const
{
    ThreadPool::Post([h] { h.resume(); });
}

} // namespace Zenvar
