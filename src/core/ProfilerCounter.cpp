/*
 * Changes the atomic value first, then passes it to the engine's counter if there is one.
 */
#include "core/ProfilerCounter.h"

namespace Zenvar
{

ProfilerCounter::ProfilerCounter(const Engine::ProfilerCategory& category, const std::string& name)
    : _counter(std::in_place, category, name), _counterLock(std::make_unique<std::mutex>())
{
}

void ProfilerCounter::SetValue(int32_t value)
{
    _value.exchange(value);
    HandOver();
}

void ProfilerCounter::Add(int32_t value)
{
    _value.fetch_add(value);
    HandOver();
}

void ProfilerCounter::HandOver()
{
    if (!_counterLock)
        return;
    // Loading inside the lock keeps a late thread from handing over an older value.
    std::lock_guard lock(*_counterLock);
    _counter->SetValue(_value.load());
}

} // namespace Zenvar
