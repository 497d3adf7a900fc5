/*
 * Splits an index range into batches that pool threads and the waiting thread draw from one shared
 * counter. Each posted task holds the State by shared_ptr, so it outlives a dropped handle.
 * Complete joins the work, waits for the batches still running elsewhere and rethrows the first
 * recorded exception.
 */
#include "platform/engine/JobHandle.h"

#include "platform/tasks/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Zenvar::Engine
{

struct JobHandle::State
{
    std::function<void(int)> body;
    int length = 0;
    int batchSize = 1;
    int batches = 0;
    std::atomic<int> nextBatch{0};
    std::atomic<int> doneBatches{0};
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr failure;

    // Takes batches until none is left; true when it ran any.
    void Work()
    {
        while (true)
        {
            // Hands each batch number to one thread only; a number past the end means that nothing
            // is left.
            int batch = nextBatch.fetch_add(1);
            if (batch >= batches)
                return;
            int begin = batch * batchSize;
            int end = std::min(length, begin + batchSize);
            try
            {
                for (int i = begin; i < end; ++i)
                    body(i);
            }
            catch (...)
            {
                // A failure ends this batch but still counts it as done below, otherwise Complete
                // would wait forever.
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            if (doneBatches.fetch_add(1) + 1 == batches)
            {
                // Without the lock, the notification could fall between the waiter's check and its
                // sleep and be lost.
                std::lock_guard lock(mutex);
                done.notify_all();
            }
        }
    }
};

JobHandle ParallelFor::Schedule(int length, int batchSize, std::function<void(int)> body)
{
    auto state = std::make_shared<JobHandle::State>();
    state->body = std::move(body);
    state->length = std::max(0, length);
    state->batchSize = std::max(1, batchSize);
    // Rounds up: 10 indices in batches of 4 give 3, the last one covering 8 and 9. A length of
    // zero gives no batches and a handle that is complete at once.
    state->batches = (state->length + state->batchSize - 1) / state->batchSize;
    int workers = std::min(state->batches, std::max(1, ThreadPool::ThreadCount()));
    for (int i = 0; i < workers; ++i)
        ThreadPool::Post([state] { state->Work(); });
    return JobHandle(state);
}

bool JobHandle::IsCompleted() const
{
    return !_state || _state->doneBatches.load() >= _state->batches;
}

void JobHandle::Complete()
{
    if (!_state)
        return;
    _state->Work();
    {
        std::unique_lock lock(_state->mutex);
        _state->done.wait(lock, [&] { return _state->doneBatches.load() >= _state->batches; });
    }
    auto failure = _state->failure;
    // Empties the handle, so a second Complete returns at once.
    _state.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Zenvar::Engine
