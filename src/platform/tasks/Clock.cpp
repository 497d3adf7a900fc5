/*
 * Supplies the current time and timers through a replaceable clock. SystemClock runs timers on a
 * thread of its own, started by the first ScheduleTimer; ManualClock runs them inside Advance, on
 * the caller's thread. Both keep timers in a map ordered by due time, remove a timer before
 * running it, and run it unlocked so that it can schedule or cancel others. Stopwatch adds up
 * spans measured with Clock::Now().
 */
#include "platform/tasks/Clock.h"

#include "platform/tasks/ExecutionFlow.h"
#include "platform/tasks/SynchronizationContext.h"

#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace Zenvar
{

namespace
{
std::mutex s_clockMutex;
// The slot is a local static, built on first use; callers must hold s_clockMutex while they touch
// it.
std::shared_ptr<IClock>& ClockSlot()
{
    static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
    return clock;
}

// Clears the synchronization context and execution flow while the callback runs, so a timer run by
// ManualClock::Advance does not pick up those of the advancing thread.
void RunAsTimer(const std::function<void()>& callback)
{
    SynchronizationContext::Scope noContext(nullptr);
    ExecutionFlow::Scope noFlow(nullptr);
    callback();
}
} // namespace

// Returns a shared pointer, so a clock replaced by Set stays alive for callers still using it.
std::shared_ptr<IClock> Clock::Current()
{
    std::lock_guard lock(s_clockMutex);
    return ClockSlot();
}

void Clock::Set(std::shared_ptr<IClock> clock)
{
    std::lock_guard lock(s_clockMutex);
    ClockSlot() = std::move(clock);
}

void Clock::Reset() { Set(std::make_shared<SystemClock>()); }

struct SystemClock::Impl
{
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<std::chrono::nanoseconds, std::pair<uint64_t, std::function<void()>>> timers;
    uint64_t nextId = 1;
    bool stopping = false;
    std::thread thread;

    // Holds the mutex except while waiting or running a callback. After each wait it starts over,
    // since the wake-up may mean a stop, a cancelled timer or a new one due earlier.
    void Loop(SystemClock* clock)
    {
        std::unique_lock lock(mutex);
        while (!stopping)
        {
            if (timers.empty())
            {
                changed.wait(lock);
                continue;
            }
            auto due = timers.begin()->first;
            auto now = clock->Now();
            if (due > now)
            {
                changed.wait_for(lock, due - now);
                continue;
            }
            auto callback = std::move(timers.begin()->second.second);
            timers.erase(timers.begin());
            lock.unlock();
            // An exception that escaped the thread function would end the process, so those of
            // callbacks are dropped here.
            try
            {
                RunAsTimer(callback);
            }
            catch (...)
            {
            }
            lock.lock();
        }
    }
};

SystemClock::SystemClock() : _impl(std::make_unique<Impl>()) {}

SystemClock::~SystemClock()
{
    {
        // The flag is set under the mutex so that the loop cannot miss it between its test and its
        // wait. Timers still pending are not run.
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->changed.notify_all();
    if (_impl->thread.joinable())
        _impl->thread.join();
}

std::chrono::nanoseconds SystemClock::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::system_clock::time_point SystemClock::WallNow() { return std::chrono::system_clock::now(); }

// `due` is a point on the scale of Now(), not a delay; one already past runs as soon as the thread
// gets to it.
uint64_t SystemClock::ScheduleTimer(std::chrono::nanoseconds due, std::function<void()> callback)
{
    uint64_t id;
    {
        std::lock_guard lock(_impl->mutex);
        // The new thread first waits for the mutex held here, so it finds this timer in the map.
        if (!_impl->thread.joinable())
            _impl->thread = std::thread([this] { _impl->Loop(this); });
        id = _impl->nextId++;
        _impl->timers.emplace(due, std::make_pair(id, std::move(callback)));
    }
    _impl->changed.notify_all();
    return id;
}

void SystemClock::CancelTimer(uint64_t id)
{
    // Declared before the lock and so destroyed after it is released: destroying the captures may
    // run code that calls the clock again. A timer already taken out to run is not found and is
    // not stopped.
    std::function<void()> removed;
    std::lock_guard lock(_impl->mutex);
    for (auto it = _impl->timers.begin(); it != _impl->timers.end(); ++it)
    {
        if (it->second.first == id)
        {
            removed = std::move(it->second.second);
            _impl->timers.erase(it);
            break;
        }
    }
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart) : _wallStart(wallStart) {}

std::chrono::nanoseconds ManualClock::Now()
{
    std::lock_guard lock(_mutex);
    return _now;
}

std::chrono::system_clock::time_point ManualClock::WallNow()
{
    std::lock_guard lock(_mutex);
    // Wall time moves in step with the manual time, cut to the precision of system_clock.
    return _wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(_now);
}

uint64_t ManualClock::ScheduleTimer(std::chrono::nanoseconds due, std::function<void()> callback)
{
    std::lock_guard lock(_mutex);
    uint64_t id = _nextId++;
    _timers.emplace(due, std::make_pair(id, std::move(callback)));
    return id;
}

void ManualClock::CancelTimer(uint64_t id)
{
    std::function<void()> removed;
    std::lock_guard lock(_mutex);
    for (auto it = _timers.begin(); it != _timers.end(); ++it)
    {
        if (it->second.first == id)
        {
            removed = std::move(it->second.second);
            _timers.erase(it);
            break;
        }
    }
}

// Runs the due timers in order, with Now() standing at each one's due time. From 0 with timers at
// 10 and 30, Advance(20) runs the first at 10 and stops at 20, leaving the second. A timer added
// by a callback for 15 still runs in the same call.
void ManualClock::Advance(std::chrono::nanoseconds delta)
{
    std::unique_lock lock(_mutex);
    auto target = _now + delta;
    while (!_timers.empty() && _timers.begin()->first <= target)
    {
        auto it = _timers.begin();
        // A timer scheduled for a time already past runs without turning the clock back.
        if (it->first > _now)
            _now = it->first;
        auto callback = std::move(it->second.second);
        _timers.erase(it);
        lock.unlock();
        RunAsTimer(callback);
        lock.lock();
    }
    _now = target;
}

size_t ManualClock::PendingTimers() const
{
    std::lock_guard lock(_mutex);
    return _timers.size();
}

void Stopwatch::Start()
{
    // A second Start keeps the first starting point, so no running time is lost.
    if (_running)
        return;
    _startedAt = Clock::Now();
    _running = true;
}

void Stopwatch::Stop()
{
    if (!_running)
        return;
    // Spans add up over restarts: running from 0 to 5 and from 8 to 10 gives 7.
    _accumulated += Clock::Now() - _startedAt;
    _running = false;
}

void Stopwatch::Reset()
{
    _running = false;
    _accumulated = std::chrono::nanoseconds{0};
}

std::chrono::nanoseconds Stopwatch::Elapsed() const
{
    // Includes the span still in progress without stopping the watch.
    return _running ? _accumulated + (Clock::Now() - _startedAt) : _accumulated;
}

} // namespace Zenvar
