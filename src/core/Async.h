#pragma once

#include "core/AsyncContext.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/Routine.h"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace Zenvar
{

struct FunctionWorker;
template <class TWorker, class TWork> class AsyncQueue;
using FunctionQueue = AsyncQueue<FunctionWorker, std::function<Task<>()>>;

// Moves the rest of an operation to the main thread (no switch when already there).
struct SwitchToMainThreadAwaiter
{
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Moves the rest of an operation to a pool thread (no switch when already off the main thread).
struct SwitchToWorkerThreadAwaiter
{
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// The runtime's entry points. The main thread is the engine loop's; operations
// started here run under their own AsyncContext.
class Async
{
public:
    static constexpr int MinFunctionQueueConcurrency = 2;
    static constexpr int MaxFunctionQueueConcurrency = 8;

    static void Load();
    // Returns the task of the shared queue's dispatcher, which ends once it has shut down.
    static Task<> Unload();
    static bool IsLoaded();
    static bool IsMainThread();
    static SynchronizationContext* MainThreadSynchronizationContext();
    // The scheduler that main-thread operations start on: the main synchronisation
    // context recorded by Load, none while unloaded.
    static SynchronizationContext* MainThreadSScheduler();
    static int QueueConcurrency();
    // The shared queue's size for a processor count: two cores stay free, clamped to 2..8.
    static int FunctionQueueConcurrencyFor(int processorCount);
    static FunctionQueue& SharedFunctionQueue();

    // Starts `f` on the main thread under a new context and returns at once; `f`
    // never begins before Run has returned. `f` takes the context or nothing and
    // returns a task (with or without a value, which is discarded).
    template <class F> static AsyncContext Run(F f)
    {
        auto ctx = AsyncContext::Create(MakeInvoker(std::move(f)));
        ctx.StartOnMainThread(MainThreadSScheduler());
        return ctx;
    }

    // As Run, on a pool thread; cancelled before a thread picks it up, it never runs.
    template <class F> static AsyncContext RunInThread(F f)
    {
        auto ctx = AsyncContext::Create(MakeInvoker(std::move(f)));
        ctx.StartInThread();
        return ctx;
    }

    // Inline on the main thread, posted from other threads.
    static void RunOnMainThread(std::function<void()> action);
    template <class T> static void RunOnMainThread(std::function<void(T)> action, T param)
    {
        RunOnMainThread([action = std::move(action), param = std::move(param)] { action(param); });
    }

    // Runs the action on the main thread once the rendered-frame count has moved on by `frames`.
    static AsyncContext RunNextRenderFrame(std::function<void()> action, int frames);

    static std::shared_ptr<Engine::RoutineHandle> StartCoroutine(Engine::Routine routine);
    static void StopCoroutine(const std::shared_ptr<Engine::RoutineHandle>& handle);

    // Shortcuts on the current context; without one they fail with a null reference.
    static Task<> Delay(int milliseconds) { return Current().Delay(milliseconds); }
    static Task<> Wait(Task<> task) { return Current().Wait(std::move(task)); }
    static Task<> Wait(std::vector<Task<>> tasks) { return Current().Wait(std::move(tasks)); }
    static Task<> Yield() { return Current().Yield(); }
    static void ThrowIfCancelled() { Current().ThrowIfCancelled(); }
    static SwitchToMainThreadAwaiter SwitchToMainThread() { return Current().SwitchToMainThread(); }
    static SwitchToWorkerThreadAwaiter SwitchToWorkerThread() { return Current().SwitchToWorkerThread(); }

    // Handlers chosen by the exact run-time type of an exception that escapes an operation.
    template <class T> static void SetUncaughtExceptionHandler(std::function<void(const T&)> callback)
    {
        SetHandler(typeid(T), [callback = std::move(callback)](std::exception_ptr e) {
            try
            {
                std::rethrow_exception(e);
            }
            catch (const T& typed)
            {
                callback(typed);
            }
        });
    }
    template <class T> static void ClearUncaughtExceptionHandler() { ClearHandler(typeid(T)); }
    static bool TryHandleUncaughtException(std::exception_ptr e);

private:
    static AsyncContext Current();
    static void SetHandler(std::type_index type, std::function<void(std::exception_ptr)> handler);
    static void ClearHandler(std::type_index type);

    template <class F> static AsyncContext::Invoker MakeInvoker(F f)
    {
        if constexpr (std::is_invocable_v<F&, const AsyncContext&>)
            return [f = std::move(f)](const AsyncContext& ctx) -> Task<> { return Task<>(f(ctx)); };
        else
        {
            static_assert(std::is_invocable_v<F&>, "an operation takes its context or nothing");
            return [f = std::move(f)](const AsyncContext&) -> Task<> { return Task<>(f()); };
        }
    }
};

} // namespace Zenvar
