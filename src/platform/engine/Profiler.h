#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zenvar::Engine
{

struct ProfilerCategory
{
    std::string name;
    uint32_t color = 0;

    // The colour of script work.
    static constexpr uint32_t ScriptsColor = 0x4d9bff;
};

// A named integer value shown by the engine profiler. Values are kept in a process
// table so that a developer build (and tests) can read the gauges live.
class ProfilerCounterValue
{
public:
    ProfilerCounterValue(const ProfilerCategory& category, std::string name);
    void SetValue(int32_t value);
    int32_t Value() const;

    // The last value published under a category and name, or 0.
    static int32_t Read(const std::string& category, const std::string& name);

    struct Slot;

private:
    std::shared_ptr<Slot> _slot;
};

} // namespace Zenvar::Engine
