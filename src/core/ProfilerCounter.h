#pragma once

#include "platform/engine/Profiler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Zenvar
{

// A named integer gauge raised and lowered from any thread; every change is also
// handed to the engine profiler under the counter's name.
class ProfilerCounter
{
public:
    // A counter without engine hand-over.
    ProfilerCounter() = default;
    ProfilerCounter(const Engine::ProfilerCategory& category, const std::string& name);

    ProfilerCounter(const ProfilerCounter&) = delete;
    ProfilerCounter& operator=(const ProfilerCounter&) = delete;

    int32_t Value() const { return _value.load(std::memory_order_relaxed); }
    void SetValue(int32_t value);
    void Increment() { Add(1); }
    void Decrement() { Add(-1); }
    void Add(int32_t value);

    // Lowers the counter again when disposed; each disposal (of it or a copy) decrements once.
    class AutoDecrement
    {
    public:
        explicit AutoDecrement(ProfilerCounter* counter) : _counter(counter) {}
        void Dispose()
        {
            if (_counter)
                _counter->Decrement();
        }

    private:
        ProfilerCounter* _counter;
    };

    AutoDecrement IncrementAndAutoDecrement()
    {
        Increment();
        return AutoDecrement(this);
    }

private:
    void HandOver();

    std::optional<Engine::ProfilerCounterValue> _counter;
    std::unique_ptr<std::mutex> _counterLock;
    std::atomic<int32_t> _value{0};
};

// Disposes an AutoDecrement at the end of a scope, however the scope ends.
class ScopedAutoDecrement
{
public:
    explicit ScopedAutoDecrement(ProfilerCounter& counter) : _scope(counter.IncrementAndAutoDecrement()) {}
    ~ScopedAutoDecrement() { _scope.Dispose(); }
    ScopedAutoDecrement(const ScopedAutoDecrement&) = delete;
    ScopedAutoDecrement& operator=(const ScopedAutoDecrement&) = delete;

private:
    ProfilerCounter::AutoDecrement _scope;
};

} // namespace Zenvar
