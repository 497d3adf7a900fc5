#pragma once

#include "platform/tasks/CancellationToken.h"
#include "platform/tasks/Task.h"

#include <deque>
#include <limits>
#include <memory>
#include <mutex>

namespace Zenvar
{

// A counting semaphore whose waits never block a thread. Waiters are served in
// arrival order; a cancelled waiter leaves the line and its wait ends as cancelled.
class AsyncSemaphore
{
public:
    explicit AsyncSemaphore(int initialCount, int maxCount = std::numeric_limits<int>::max());

    Task<> WaitAsync(CancellationToken token = {});
    void Release(int count = 1);
    int CurrentCount() const;

private:
    struct Waiter
    {
        // Released waiters resume elsewhere, never inside Release's caller.
        TaskCompletionSource<> tcs{true};
        CancellationRegistration registration;
    };

    mutable std::mutex _mutex;
    int _count;
    int _maxCount;
    std::deque<std::shared_ptr<Waiter>> _waiters;
};

} // namespace Zenvar
