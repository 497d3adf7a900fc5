/*
 * Keeps each thread's current context in a thread-local raw pointer and implements the main-thread
 * queue. Post appends under the mutex and signals the condition variable that WaitForWork sleeps
 * on; Drain takes the whole queue and runs it on the calling thread. Contexts are not owned here,
 * so one must outlive its use as current.
 */
#include "platform/tasks/SynchronizationContext.h"

#include "platform/tasks/ExecutionFlow.h"

namespace Zenvar
{

namespace
{
thread_local SynchronizationContext* t_context = nullptr;
}

SynchronizationContext* SynchronizationContext::Current() noexcept { return t_context; }

void SynchronizationContext::SetCurrent(SynchronizationContext* context) noexcept { t_context = context; }

SynchronizationContext::Scope::Scope(SynchronizationContext* context) : _saved(t_context) { t_context = context; }

SynchronizationContext::Scope::~Scope() { t_context = _saved; }

void MainThreadContext::Post(std::function<void()> callback)
{
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(callback));
    }
    _posted.notify_all();
}

size_t MainThreadContext::Drain(const std::function<void(std::exception_ptr)>& onError)
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // The swap fixes the batch and lets callbacks run with the mutex free, so they can call
        // Post without deadlock.
        batch.swap(_queue);
    }
    size_t ran = 0;
    while (!batch.empty())
    {
        auto callback = std::move(batch.front());
        batch.pop_front();
        ++ran;
        // Posted callbacks run outside every operation; continuations restore their own flow.
        ExecutionFlow::Scope noFlow(nullptr);
        try
        {
            callback();
        }
        catch (...)
        {
            if (onError)
            {
                onError(std::current_exception());
                continue;
            }
            // The rest of this batch stays queued for the next drain; the failure surfaces to the caller.
            std::lock_guard lock(_mutex);
            // Goes backwards because push_front reverses order: with B and C left and D posted
            // meanwhile, C then B go in front, giving B, C, D.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                _queue.push_front(std::move(*it));
            throw;
        }
    }
    return ran;
}

size_t MainThreadContext::PendingCount() const
{
    std::lock_guard lock(_mutex);
    return _queue.size();
}

bool MainThreadContext::WaitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_mutex);
    return _posted.wait_for(lock, timeout, [this] { return !_queue.empty(); });
}

} // namespace Zenvar
