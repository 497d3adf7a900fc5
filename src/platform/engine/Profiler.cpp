/*
 * Publishes named integer gauges through one process-wide table. Counters built with the same
 * category name and name share one slot, so a write through one shows in the others. The mutex
 * guards the table, while the values in the slots are atomic and are written without it.
 */
#include "platform/engine/Profiler.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Zenvar::Engine
{

struct ProfilerCounterValue::Slot
{
    std::atomic<int32_t> value{0};
};

namespace
{
std::mutex s_mutex;
std::map<std::pair<std::string, std::string>, std::shared_ptr<ProfilerCounterValue::Slot>>& Table()
{
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<ProfilerCounterValue::Slot>> table;
    return table;
}
} // namespace

ProfilerCounterValue::ProfilerCounterValue(const ProfilerCategory& category, std::string name)
{
    std::lock_guard lock(s_mutex);
    auto& slot = Table()[{category.name, std::move(name)}];
    if (!slot)
        slot = std::make_shared<Slot>();
    // The table keeps its own reference, so the last value outlives the counter and Read() still
    // finds it.
    _slot = slot;
}

void ProfilerCounterValue::SetValue(int32_t value)
{
    _slot->value.store(value, std::memory_order_relaxed);
}

int32_t ProfilerCounterValue::Value() const
{
    return _slot->value.load(std::memory_order_relaxed);
}

int32_t ProfilerCounterValue::Read(const std::string& category, const std::string& name)
{
    std::lock_guard lock(s_mutex);
    auto it = Table().find({category, name});
    return it == Table().end() ? 0 : it->second->value.load(std::memory_order_relaxed);
}

} // namespace Zenvar::Engine
