#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace Zenvar
{

// Where a thread's awaited continuations go back to. Threads without one (pool
// threads) continue wherever the awaited work completed, as long as that is a pool thread.
class SynchronizationContext
{
public:
    virtual ~SynchronizationContext() = default;
    virtual void Post(std::function<void()> callback) = 0;

    static SynchronizationContext* Current() noexcept;
    static void SetCurrent(SynchronizationContext* context) noexcept;

    // Makes a context current for a scope and restores the old one.
    class Scope
    {
    public:
        explicit Scope(SynchronizationContext* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SynchronizationContext* _saved;
    };
};

// The engine's main-thread context: posted callbacks run one at a time, in posting
// order, when the frame loop drains it. A drain runs only what was posted before it
// began, so work posted during a drain (a yield) waits for the next one.
class MainThreadContext final : public SynchronizationContext
{
public:
    void Post(std::function<void()> callback) override;

    // Runs the callbacks posted before this call; returns how many ran. A callback's
    // exception goes to onError and the drain goes on; without onError it propagates
    // and the callbacks not yet run stay queued, in order.
    size_t Drain(const std::function<void(std::exception_ptr)>& onError = {});

    size_t PendingCount() const;

    // Blocks the calling thread until something is posted or the timeout passes.
    // For harnesses that wait on pool work without stepping frames needlessly.
    bool WaitForWork(std::chrono::milliseconds timeout);

private:
    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<std::function<void()>> _queue;
};

} // namespace Zenvar
