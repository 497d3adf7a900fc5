#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Zenvar
{

// Every clock of the process: monotonic time, wall time and timers. The current
// clock is injectable so that delays, time-outs and animations run on a manual
// clock in tests.
class IClock
{
public:
    virtual ~IClock() = default;

    // Monotonic time since an arbitrary origin.
    virtual std::chrono::nanoseconds Now() = 0;

    // Wall time.
    virtual std::chrono::system_clock::time_point WallNow() = 0;

    // Runs the callback once Now() has reached `due`. The callback runs on a thread
    // with no synchronisation context, as a timer thread would.
    virtual uint64_t ScheduleTimer(std::chrono::nanoseconds due, std::function<void()> callback) = 0;
    virtual void CancelTimer(uint64_t id) = 0;
};

class Clock
{
public:
    static std::shared_ptr<IClock> Current();
    static void Set(std::shared_ptr<IClock> clock);
    // Back to the system clock.
    static void Reset();

    static std::chrono::nanoseconds Now() { return Current()->Now(); }
    static std::chrono::system_clock::time_point WallNow() { return Current()->WallNow(); }
};

// Real time, with one timer thread started on first use.
class SystemClock final : public IClock
{
public:
    SystemClock();
    ~SystemClock() override;

    std::chrono::nanoseconds Now() override;
    std::chrono::system_clock::time_point WallNow() override;
    uint64_t ScheduleTimer(std::chrono::nanoseconds due, std::function<void()> callback) override;
    void CancelTimer(uint64_t id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Time moves only when told to; due timers fire during Advance, in due order, with
// Now() set to each one's due time.
class ManualClock final : public IClock
{
public:
    explicit ManualClock(std::chrono::system_clock::time_point wallStart = std::chrono::system_clock::time_point{
                             std::chrono::seconds{1767225600}});

    std::chrono::nanoseconds Now() override;
    std::chrono::system_clock::time_point WallNow() override;
    uint64_t ScheduleTimer(std::chrono::nanoseconds due, std::function<void()> callback) override;
    void CancelTimer(uint64_t id) override;

    void Advance(std::chrono::nanoseconds delta);
    void AdvanceMilliseconds(int64_t ms) { Advance(std::chrono::milliseconds(ms)); }
    size_t PendingTimers() const;

private:
    mutable std::mutex _mutex;
    std::chrono::nanoseconds _now{0};
    std::chrono::system_clock::time_point _wallStart;
    uint64_t _nextId = 1;
    std::multimap<std::chrono::nanoseconds, std::pair<uint64_t, std::function<void()>>> _timers;
};

// A monotonic stopwatch on the current clock.
class Stopwatch
{
public:
    static Stopwatch StartNew()
    {
        Stopwatch sw;
        sw.Start();
        return sw;
    }
    void Start();
    void Stop();
    void Reset();
    void Restart()
    {
        Reset();
        Start();
    }
    bool IsRunning() const { return _running; }
    std::chrono::nanoseconds Elapsed() const;
    // In ticks of 100 nanoseconds (10,000,000 per second).
    int64_t ElapsedTicks() const { return Elapsed().count() / 100; }
    int64_t ElapsedMilliseconds() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
    }

private:
    bool _running = false;
    std::chrono::nanoseconds _startedAt{0};
    std::chrono::nanoseconds _accumulated{0};
};

} // namespace Zenvar
