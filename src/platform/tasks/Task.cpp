/*
 * Holds the parts of a task's state that do not depend on its value type: joining the awaiter
 * list, blocking, raising the stored failure and resuming awaiters. The status changes under the
 * mutex that AddContinuation and Wait also take, so neither can miss a completion.
 */
#include "platform/tasks/Task.h"

#include "platform/tasks/ThreadPool.h"

namespace Zenvar::Detail
{

void RunContinuation(Continuation& continuation, bool forceAsync)
{
    if (continuation.callback)
    {
        continuation.callback();
        return;
    }
    // The handle is copied into the lambda because a posted resume can run after the referenced
    // continuation is gone.
    auto handle = continuation.handle;
    auto resume = [handle] {
        ExecutionFlow::Scope scope(nullptr);
        handle.resume();
    };
    if (continuation.context)
    {
        if (!forceAsync && SynchronizationContext::Current() == continuation.context)
            resume();
        else
            continuation.context->Post(resume);
    }
    else if (!forceAsync && ThreadPool::IsPoolThread())
    {
        resume();
    }
    else
    {
        ThreadPool::Post(resume);
    }
}

bool TaskStateBase::AddContinuation(Continuation continuation)
{
    std::lock_guard lock(_mutex);
    // TryComplete swaps the list out under this same lock, so a continuation is either in that
    // list or refused here; on false the caller must carry on by itself.
    if (_status.load(std::memory_order_relaxed) != TaskStatus::Running)
        return false;
    _continuations.push_back(std::move(continuation));
    return true;
}

void TaskStateBase::Wait() const
{
    if (IsCompleted())
        return;
    std::unique_lock lock(_mutex);
    _completed.wait(lock, [this] { return _status.load(std::memory_order_relaxed) != TaskStatus::Running; });
}

void TaskStateBase::ThrowIfFailed() const
{
    switch (Status())
    {
    case TaskStatus::Faulted:
    case TaskStatus::Canceled: {
        auto e = Exception();
        if (e)
            std::rethrow_exception(e);
        throw TaskCanceledException();
    }
    case TaskStatus::Running:
        throw InvalidOperationException("The task has not completed.");
    case TaskStatus::RanToCompletion:
        break;
    }
}

bool TaskStateBase::TryFail(std::exception_ptr exception, bool canceled)
{
    return TryComplete(canceled ? TaskStatus::Canceled : TaskStatus::Faulted, std::move(exception), [] {});
}

} // namespace Zenvar::Detail
