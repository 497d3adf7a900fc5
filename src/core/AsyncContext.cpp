/*
 * Implements the life of one asynchronous operation and the waits made inside it. Create makes a
 * shared state that copies of the handle point to; a start method stores a task and launches
 * RunTaskAsync, which changes thread, makes the state current, runs the function, sorts out how it
 * ended and disposes the state. Cancel only sets a flag and fires the cancellation source, and the
 * waits turn that into AsyncCancelException, which RunTaskAsync swallows. The state's mutex guards
 * the handover of task, source and function between starting, cancelling and disposing.
 */
#include "core/AsyncContext.h"

#include "core/Async.h"
#include "core/AsyncQueue.h"
#include "core/AsyncStats.h"
#include "core/FunctionWorker.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/tasks/Tasks.h"

#include <atomic>
#include <mutex>

namespace Zenvar
{

namespace Detail
{
// The two flags are atomic so that they can be read without the mutex, as IsCancelled does.
struct AsyncContextState
{
    int id = 0;
    std::mutex mutex;
    std::shared_ptr<CancellationTokenSource> cancellationSource = std::make_shared<CancellationTokenSource>();
    std::atomic<bool> disposed{false};
    std::atomic<bool> cancelled{false};
    AsyncContext::Invoker runTask;
    Task<> task;
};
} // namespace Detail

namespace
{
std::atomic<int> s_nextId{0};
}

AsyncContext AsyncContext::Current()
{
    // The cast is unchecked: it relies on the flow carrying an AsyncContextState, which is what
    // RunTaskAsync enters.
    return AsyncContext(std::static_pointer_cast<Detail::AsyncContextState>(ExecutionFlow::Current()));
}

const Detail::AsyncContextState& AsyncContext::S() const
{
    // Methods that call S() and drop the result do so for this check: a null handle then fails at
    // the call itself, not later in the returned task.
    if (!_state)
        throw NullReferenceException();
    return *_state;
}

AsyncContext AsyncContext::Create(Invoker invoker)
{
    auto state = std::make_shared<Detail::AsyncContextState>();
    // fetch_add returns the old value, so the first context gets id 1.
    state->id = s_nextId.fetch_add(1) + 1;
    state->runTask = std::move(invoker);
    AsyncStats::ContextCount.Increment();
    return AsyncContext(std::move(state));
}

int AsyncContext::Id() const { return S().id; }

bool AsyncContext::IsCompleted() const
{
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    std::lock_guard lock(s.mutex);
    // Also true before the start and after disposal, when there is no valid task.
    return !s.task.IsValid() || s.task.IsCompleted();
}

bool AsyncContext::IsCancelled() const { return S().cancelled.load(std::memory_order_acquire); }

CancellationToken AsyncContext::GetCancellationToken() const
{
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    std::lock_guard lock(s.mutex);
    return s.cancellationSource ? s.cancellationSource->Token() : CancellationToken::None();
}

bool AsyncContext::IsRunningOnMainThread() const
{
    S();
    return SynchronizationContext::Current() == Async::MainThreadSynchronizationContext();
}

bool AsyncContext::IsRunningOnWorkerThread() const { return !IsRunningOnMainThread(); }

void AsyncContext::Cancel() const
{
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    std::shared_ptr<CancellationTokenSource> source;
    {
        std::lock_guard lock(s.mutex);
        // Cancelling has no effect before the start, after the end or a second time.
        if (!s.task.IsValid() || s.task.IsCompleted())
            return;
        if (s.cancelled.load())
            return;
        source = s.cancellationSource;
        if (!source)
            return;
        // The flag is set before the source fires, so code woken by the token already sees
        // IsCancelled as true.
        s.cancelled.store(true, std::memory_order_release);
    }
    // Fired outside the mutex, so a callback run from here can use this context without deadlock.
    // The local pointer keeps the source alive if Dispose takes it from the state meanwhile.
    source->Cancel();
    AsyncStats::CancelCount.Increment();
}

void AsyncContext::Cancel(AsyncContext& context)
{
    if (!context)
        return;
    context.Cancel();
    context = AsyncContext();
}

namespace
{
Task<> CancelAndWait(AsyncContext self)
{
    self.Cancel();
    // An operation that cancels itself must not wait for its own end; WaitContextImpl would throw
    // on it.
    if (!(self == AsyncContext::Current()))
        co_await AsyncContext::Wait(self);
}
} // namespace

Task<> AsyncContext::CancelAsync() const
{
    S();
    return CancelAndWait(*this);
}

void AsyncContext::ThrowIfCancelled() const
{
    if (IsCancelled())
        throw AsyncCancelException();
}

namespace
{
// g++ 12 mishandles a throw from inside a handler in a coroutine, so the handlers
// below only take note and the throw comes after them.
Task<> DelayImpl(AsyncContext self, int milliseconds)
{
    bool cancelled = false;
    try
    {
        co_await Tasks::Delay(milliseconds, self.GetCancellationToken());
    }
    catch (const TaskCanceledException&)
    {
        // Translated because RunTaskAsync treats only AsyncCancelException as a quiet end; a
        // TaskCanceledException would go on to the uncaught-exception path.
        cancelled = true;
    }
    if (cancelled)
        throw AsyncCancelException();
    self.ThrowIfCancelled();
}

Task<> YieldImpl(AsyncContext self)
{
    co_await Tasks::Yield();
    self.ThrowIfCancelled();
}

Task<> WaitForRenderFramesImpl(AsyncContext self, int frames)
{
    // At count 100 with 3 frames the wait ends once the count is 103 or more. With 0 frames or
    // fewer it returns at once, without a cancellation check.
    int end = Engine::Time::RenderedFrameCount() + frames;
    while (Engine::Time::RenderedFrameCount() < end)
    {
        co_await Tasks::Yield();
        self.ThrowIfCancelled();
    }
}

Task<> WaitTaskImpl(AsyncContext self, Task<> task)
{
    TaskCompletionSource<> stop;
    // Removed when the wait ends, so a long-lived context collects no dead callbacks.
    auto registration = self.GetCancellationToken().Register(
        [stop] { stop.TrySetException(std::make_exception_ptr(AsyncCancelException())); });
    bool cancelled = false;
    try
    {
        // Built outside the await: g++ 12 miscompiles braced lists inside co_await.
        std::vector<Task<>> tasks{task, stop.GetTask()};
        co_await Tasks::WhenAny(std::move(tasks));
    }
    catch (const TaskCanceledException&)
    {
        cancelled = true;
    }
    registration.Dispose();
    if (cancelled)
        throw AsyncCancelException();
    // When cancellation ended the wait, this check raises it, as Cancel sets the flag before
    // firing the token. The awaited task itself is not stopped and may still be running.
    self.ThrowIfCancelled();
}

Task<> WaitContextImpl(AsyncContext ctx)
{
    if (!ctx)
        co_return;
    auto current = AsyncContext::Current();
    // Checked before anything is awaited, since an operation waiting for itself would never end.
    if (ctx == current)
        throw InvalidOperationException("Cannot wait on self");
    auto task = ctx.GetTask();
    // An operation that has ended or was never started needs no waiting, so this also works
    // outside an operation; a running one needs a current context, whose cancellation can break
    // off the wait.
    if (!task.IsValid() || task.IsCompleted())
        co_return;
    if (!current)
        throw NullReferenceException();
    // A context that is already cancelled but still running is waited for like any
    // other: callers continue once it has really ended.
    TaskCompletionSource<bool> done;
    auto registration = current.GetCancellationToken().Register([done] { done.TrySetResult(false); });
    std::vector<Task<>> tasks{task, Task<>(done.GetTask())};
    co_await Tasks::WhenAny(std::move(tasks));
    registration.Dispose();
    // Settles the source when the task won, so nothing stays pending on it; after a cancellation
    // this changes nothing.
    done.TrySetResult(true);
    current.ThrowIfCancelled();
}
} // namespace

Task<> AsyncContext::Delay(int milliseconds) const
{
    S();
    return DelayImpl(*this, milliseconds);
}

Task<> AsyncContext::Yield() const
{
    S();
    return YieldImpl(*this);
}

Task<> AsyncContext::WaitForRenderFrames(int frames) const
{
    S();
    return WaitForRenderFramesImpl(*this, frames);
}

Task<> AsyncContext::Wait(Task<> task) const
{
    S();
    return WaitTaskImpl(*this, std::move(task));
}

Task<> AsyncContext::Wait(std::vector<Task<>> tasks) const
{
    S();
    return WaitTaskImpl(*this, Tasks::WhenAll(std::move(tasks)));
}

Task<> AsyncContext::Wait(AsyncContext context) { return WaitContextImpl(std::move(context)); }

void AsyncContext::Join() const
{
    auto task = GetTask();
    if (!task.IsValid())
        return;
    // This is the token of the joined operation, not of the caller. Because the thread is blocked,
    // an operation that needs this very thread to proceed can end the wait only by being
    // cancelled.
    auto token = GetCancellationToken();
    TaskCompletionSource<> cancelled;
    auto registration = token.Register([cancelled] { cancelled.TrySetResult(); });
    Tasks::WhenAny({task, cancelled.GetTask()}).Wait();
    // Cancellation woke the thread while the operation was still running, so the caller must not
    // assume it has ended.
    if (!task.IsCompleted())
        throw OperationCanceledException();
}

Detail::TaskAwaiter<void> AsyncContext::operator co_await() const
{
    auto task = GetTask();
    // An operation that has not started or is already disposed has no task, and awaiting it
    // continues at once. A failure therefore reaches only those who took the task before Dispose
    // cleared it.
    if (!task.IsValid())
        task = Tasks::CompletedTask();
    return task.operator co_await();
}

Task<> AsyncContext::RunQueuedAsync(std::function<Task<>()> f, AsyncPriority priority)
{
    return Async::SharedFunctionQueue().EnqueueAsync(std::move(f), priority);
}

SwitchToMainThreadAwaiter AsyncContext::SwitchToMainThread() const
{
    S();
    return {};
}

SwitchToWorkerThreadAwaiter AsyncContext::SwitchToWorkerThread() const
{
    S();
    return {};
}

Task<> AsyncContext::GetTask() const
{
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    std::lock_guard lock(s.mutex);
    return s.task;
}

void AsyncContext::Dispose() const
{
    auto& s = *_state;
    // The exchange lets one call through, so the counters drop once per context. Being set before
    // the mutex is taken, it also settles the race with StoreTask: a task stored earlier is
    // cleared below, and a later one is refused.
    if (s.disposed.exchange(true))
        return;
    if (s.cancelled.load())
        AsyncStats::CancelCount.Decrement();
    AsyncStats::ContextCount.Decrement();
    std::shared_ptr<CancellationTokenSource> source;
    // Declared outside the locked block so that the function's captures are destroyed after the
    // mutex is released; their destructors may call back into this context.
    Invoker finished;
    {
        std::lock_guard lock(s.mutex);
        source = std::move(s.cancellationSource);
        s.task = Task<>();
        // The operation has ended: what its function captured is released now, so an
        // object that keeps its own operation's context forms no lasting cycle.
        finished = std::move(s.runTask);
    }
    if (source)
        source->Dispose();
}

// A null mainContext selects the pool. The handle is taken by value, so the coroutine keeps the
// state alive even if the caller drops its own.
Task<> AsyncContext::RunTaskAsync(AsyncContext self, SynchronizationContext* mainContext)
{
    if (mainContext)
    {
        // No token is passed here: an operation cancelled before its turn is still scheduled, then
        // stops at the first check below and is disposed normally.
        co_await Tasks::ScheduleOn(*mainContext);
    }
    else
    {
        bool cancelledBeforeStart = false;
        try
        {
            co_await Tasks::ScheduleOnPool(self.GetCancellationToken());
        }
        catch (const TaskCanceledException&)
        {
            cancelledBeforeStart = true;
        }
        if (cancelledBeforeStart)
        {
            // Never ran: the task ends as cancelled and the context stays counted, but
            // the function and what it captured are let go.
            Invoker unused;
            {
                std::lock_guard lock(self._state->mutex);
                unused = std::move(self._state->runTask);
            }
            throw TaskCanceledException();
        }
    }

    // From here on AsyncContext::Current() yields this operation, which the shortcuts in Async and
    // waiting on another context depend on.
    co_await EnterFlow(self._state);
    std::exception_ptr failure;
    try
    {
        self.ThrowIfCancelled();
        co_await self._state->runTask(self);
        self.ThrowIfCancelled();
    }
    catch (const AsyncCancelException&)
    {
    }
    catch (...)
    {
        auto e = std::current_exception();
        // A handled exception leaves the operation's task successful; an unhandled one is logged
        // and kept for the awaiters.
        if (!Async::TryHandleUncaughtException(e))
        {
            Engine::Debug::LogException(e);
            failure = e;
        }
    }
    // Disposal comes before the rethrow, so a failed operation also releases its function and
    // cancellation source.
    self.Dispose();
    if (failure)
        std::rethrow_exception(failure);
}

namespace
{
void StoreTask(Detail::AsyncContextState& s, Task<> task)
{
    std::lock_guard lock(s.mutex);
    // A worker operation can end before its start returns; a disposed context keeps no task.
    if (!s.disposed.load())
        s.task = std::move(task);
}
} // namespace

void AsyncContext::StartOnMainThread(SynchronizationContext* mainContext) const
{
    // RunTaskAsync would take null as a request for the pool, so a main-thread start while the
    // runtime is unloaded has to fail here.
    if (!mainContext)
        throw ArgumentNullException("scheduler");
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    // The task is known before the body can run, so Cancel and IsCompleted see it at once.
    TaskCompletionSource<> started;
    StoreTask(s, started.GetTask());
    auto body = RunTaskAsync(*this, mainContext);
    StoreTask(s, body);
    started.TrySetResult();
}

void AsyncContext::StartInThread() const
{
    auto& s = const_cast<Detail::AsyncContextState&>(S());
    // The pool may run the body before its task is stored. Until then this placeholder keeps the
    // context from looking unstarted, a state in which Cancel would do nothing.
    TaskCompletionSource<> started;
    StoreTask(s, started.GetTask());
    auto body = RunTaskAsync(*this, nullptr);
    StoreTask(s, body);
    started.TrySetResult();
}

} // namespace Zenvar
