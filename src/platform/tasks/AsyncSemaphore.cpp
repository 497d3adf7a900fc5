/*
 * Hands out a count either at once or through a queue of waiters, each completed by its own task
 * source. WaitAsync takes a free count or joins the line; Release gives each unit to the first
 * waiter that still accepts it and raises the count only when the line is empty. Hence the count
 * is zero while anyone is queued. Cancellation and release may race for a waiter, and its task
 * source decides which one wins.
 */
#include "platform/tasks/AsyncSemaphore.h"

#include "platform/tasks/Tasks.h"

#include <algorithm>

namespace Zenvar
{

AsyncSemaphore::AsyncSemaphore(int initialCount, int maxCount) : _count(initialCount), _maxCount(maxCount)
{
    if (initialCount < 0 || maxCount <= 0 || initialCount > maxCount)
        throw ArgumentOutOfRangeException("Specified argument was out of the range of valid values. (Parameter "
                                          "'initialCount')");
}

Task<> AsyncSemaphore::WaitAsync(CancellationToken token)
{
    // Checked first, so a cancelled token takes no count even when one is free.
    if (token.IsCancellationRequested())
        return Tasks::FromCanceled();
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(_mutex);
        if (_count > 0)
        {
            --_count;
            return Tasks::CompletedTask();
        }
        _waiters.push_back(waiter);
    }
    auto task = waiter->tcs.GetTask();
    if (token.CanBeCanceled())
    {
        // Registered without holding _mutex, because a token cancelled by now runs the callback
        // right here, and it locks _mutex. The weak pointer keeps the token from prolonging the
        // waiter's life.
        auto registration = token.Register([this, weak = std::weak_ptr<Waiter>(waiter)] {
            auto w = weak.lock();
            if (!w)
                return;
            {
                std::lock_guard lock(_mutex);
                auto it = std::find(_waiters.begin(), _waiters.end(), w);
                if (it != _waiters.end())
                    _waiters.erase(it);
            }
            w->tcs.TrySetCanceled();
        });
        // Declared after `registration`, so the lock is released before an unused registration is
        // disposed.
        std::lock_guard lock(_mutex);
        // Released already: the registration has nothing left to guard.
        if (!task.IsCompleted())
            waiter->registration = std::move(registration);
    }
    return task;
}

// With one waiter and a count of 0, Release(2) completes the waiter and leaves the count at 1.
void AsyncSemaphore::Release(int count)
{
    for (int i = 0; i < count; ++i)
    {
        for (;;)
        {
            std::shared_ptr<Waiter> waiter;
            {
                std::lock_guard lock(_mutex);
                if (_waiters.empty())
                {
                    if (_count >= _maxCount)
                        throw InvalidOperationException("Adding the specified count to the semaphore would cause it "
                                                        "to exceed its maximum count.");
                    ++_count;
                    break;
                }
                waiter = std::move(_waiters.front());
                _waiters.pop_front();
            }
            // Moved out under the lock but disposed outside it, so that _mutex is not held while
            // the token's mutex is taken.
            CancellationRegistration registration;
            {
                std::lock_guard lock(_mutex);
                registration = std::move(waiter->registration);
            }
            registration.Dispose();
            // A waiter whose cancellation won the race does not take the count.
            if (waiter->tcs.TrySetResult())
                break;
        }
    }
}

int AsyncSemaphore::CurrentCount() const
{
    std::lock_guard lock(_mutex);
    return _count;
}

} // namespace Zenvar
