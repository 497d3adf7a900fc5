#pragma once

#include "core/Async.h"
#include "core/AsyncContext.h"
#include "core/AsyncPriority.h"
#include "core/AsyncQueueWorker.h"
#include "core/ProfilerCounter.h"
#include "platform/tasks/AsyncSemaphore.h"

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar
{

// Runs units of asynchronous work on a fixed pool of worker objects, at most
// MaxConcurrency at once, High before Default before Low and in arrival order
// within one priority. One dispatcher loop on a pool thread pairs queued units
// with idle workers; cancelling a caller's context takes its unit out of the
// queue if it has not started.
template <class TWorker, class TWork> class AsyncQueue
{
public:
    AsyncQueue(int maxConcurrency, ProfilerCounter* profilerWaitCount, ProfilerCounter* profilerRunCount)
        : _impl(std::make_shared<Impl>(maxConcurrency, profilerWaitCount, profilerRunCount))
    {
        auto impl = _impl;
        _impl->workerThreadContext =
            Async::RunInThread([impl](const AsyncContext& ctx) { return WorkerThread(impl, ctx); });
        _impl->dispatcherTask = _impl->workerThreadContext.GetTask();
    }

    ~AsyncQueue() { Dispose(); }
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;

    int MaxConcurrency() const { return _impl->maxConcurrency; }

    // Completes when the unit has run and succeeded; fails with the unit's exception, or
    // with AsyncCancelException when the caller was cancelled before or while it ran.
    // Must be called inside an operation. A disposed queue refuses work at once.
    Task<> EnqueueAsync(TWork work, AsyncPriority priority) { return Enqueue(_impl, std::move(work), priority); }

    // Stops the dispatcher and fails every queued unit; running units finish on their
    // own. Returns the dispatcher's task, which ends once every worker has shut down.
    Task<> Dispose()
    {
        std::vector<TaskCompletionSource<>> failed;
        AsyncContext dispatcher;
        {
            std::lock_guard lock(_impl->lock);
            if (_impl->disposed)
                return _impl->dispatcherTask;
            _impl->disposed = true;
            dispatcher = _impl->workerThreadContext;
            _impl->workerThreadContext = {};
            for (auto& list : _impl->work)
            {
                for (auto& unit : list)
                    failed.push_back(unit.completionSource);
                list.clear();
            }
        }
        AsyncContext::Cancel(dispatcher);
        for (auto& tcs : failed)
            tcs.TrySetException(std::make_exception_ptr(AsyncCancelException()));
        return _impl->dispatcherTask;
    }

    // Diagnostics for tests: units queued and not yet taken.
    int WaitCount() const
    {
        std::lock_guard lock(_impl->lock);
        return _impl->waitCount;
    }

private:
    struct QueuedWork
    {
        AsyncContext context;
        TWork work;
        TaskCompletionSource<> completionSource;
    };

    struct Impl
    {
        Impl(int max, ProfilerCounter* wait, ProfilerCounter* run)
            : maxConcurrency(max), workSemaphore(0), workerSemaphore(max > 0 ? max : 0),
              profilerWaitCount(wait), profilerRunCount(run), workers(max > 0 ? max : 0)
        {
            for (int i = 0; i < maxConcurrency; ++i)
                availableWorkers.push_back(i);
        }

        void StoreWaitCount()
        {
            if (profilerWaitCount)
                profilerWaitCount->SetValue(waitCount);
        }
        void StoreRunCount()
        {
            if (profilerRunCount)
                profilerRunCount->SetValue(maxConcurrency - static_cast<int>(availableWorkers.size()));
        }

        // Called under the lock.
        bool TryDequeueWork(QueuedWork& out)
        {
            for (auto& list : work)
            {
                if (list.empty())
                    continue;
                out = std::move(list.front());
                list.pop_front();
                --waitCount;
                StoreWaitCount();
                return true;
            }
            return false;
        }

        const int maxConcurrency;
        std::mutex lock;
        std::array<std::deque<QueuedWork>, AsyncPriorityExtensions::AsyncPriorityCount> work;
        std::deque<int> availableWorkers;
        AsyncSemaphore workSemaphore;
        AsyncSemaphore workerSemaphore;
        AsyncContext workerThreadContext;
        Task<> dispatcherTask;
        int waitCount = 0;
        bool disposed = false;
        ProfilerCounter* profilerWaitCount;
        ProfilerCounter* profilerRunCount;
        std::vector<TWorker> workers;
    };

    static Task<> Enqueue(std::shared_ptr<Impl> impl, TWork work, AsyncPriority priority)
    {
        auto ctx = AsyncContext::Current();
        if (!ctx)
            throw NullReferenceException();
        TaskCompletionSource<> tcs;
        // Takes a unit that has not started out of the queue when the caller is cancelled.
        auto registration = ctx.GetCancellationToken().Register([impl, tcs] {
            bool removed = false;
            {
                std::lock_guard lock(impl->lock);
                for (auto& list : impl->work)
                {
                    for (auto it = list.begin(); it != list.end(); ++it)
                    {
                        if (it->completionSource.GetTask() == tcs.GetTask())
                        {
                            list.erase(it);
                            --impl->waitCount;
                            impl->StoreWaitCount();
                            removed = true;
                            break;
                        }
                    }
                    if (removed)
                        break;
                }
            }
            if (removed)
                tcs.TrySetException(std::make_exception_ptr(AsyncCancelException()));
        });
        // g++ 12 mishandles a throw from inside a handler in a coroutine: note it, throw after.
        bool cancelled = false;
        try
        {
            {
                std::lock_guard lock(impl->lock);
                if (impl->disposed)
                    throw ObjectDisposedException("AsyncQueue");
                ctx.ThrowIfCancelled();
                int index = static_cast<int>(priority);
                if (index < 0 || index >= AsyncPriorityExtensions::AsyncPriorityCount)
                    throw IndexOutOfRangeException();
                impl->work[index].push_back(QueuedWork{ctx, std::move(work), tcs});
                ++impl->waitCount;
                impl->StoreWaitCount();
            }
            // Released after the lock: a dispatcher resumed by it must not find the lock taken.
            impl->workSemaphore.Release();
            co_await tcs.GetTask();
        }
        catch (const OperationCanceledException&)
        {
            cancelled = true;
        }
        registration.Dispose();
        if (cancelled)
            throw AsyncCancelException();
    }

    static Task<> WorkerThread(std::shared_ptr<Impl> impl, AsyncContext ctx)
    {
        for (auto& worker : impl->workers)
            worker.Initialize();
        std::exception_ptr fault;
        try
        {
            while (!ctx.IsCancelled())
            {
                co_await impl->workSemaphore.WaitAsync(ctx.GetCancellationToken());
                co_await impl->workerSemaphore.WaitAsync(ctx.GetCancellationToken());
                QueuedWork unit;
                bool found = false;
                bool cancelled = false;
                int worker = -1;
                {
                    std::lock_guard lock(impl->lock);
                    found = impl->TryDequeueWork(unit);
                    if (found)
                    {
                        if (unit.context.IsCancelled())
                        {
                            cancelled = true;
                        }
                        else
                        {
                            worker = impl->availableWorkers.front();
                            impl->availableWorkers.pop_front();
                            impl->StoreRunCount();
                        }
                    }
                }
                if (!found)
                {
                    // A count left behind by a unit removed through cancellation.
                    impl->workerSemaphore.Release();
                    continue;
                }
                if (cancelled)
                {
                    unit.completionSource.TrySetException(std::make_exception_ptr(AsyncCancelException()));
                    impl->workerSemaphore.Release();
                    continue;
                }
                DoWork(impl, worker, std::move(unit));
            }
        }
        catch (const OperationCanceledException&)
        {
        }
        catch (...)
        {
            fault = std::current_exception();
        }
        for (auto& worker : impl->workers)
            worker.Shutdown();
        if (fault)
            std::rethrow_exception(fault);
    }

    static Task<> DoWork(std::shared_ptr<Impl> impl, int workerIndex, QueuedWork unit)
    {
        // The unit runs under its caller's context, so its own checks see that cancellation.
        co_await EnterFlow(unit.context.State());
        std::exception_ptr error;
        try
        {
            co_await impl->workers[workerIndex].DoWork(std::move(unit.work));
            AsyncContext::Current().ThrowIfCancelled();
        }
        catch (const OperationCanceledException&)
        {
            error = std::make_exception_ptr(AsyncCancelException());
        }
        catch (...)
        {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(impl->lock);
            impl->availableWorkers.push_back(workerIndex);
            impl->StoreRunCount();
        }
        if (error)
            unit.completionSource.TrySetException(error);
        else
            unit.completionSource.TrySetResult();
        impl->workerSemaphore.Release();
    }

    std::shared_ptr<Impl> _impl;
};

} // namespace Zenvar
