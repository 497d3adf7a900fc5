#pragma once

#include "core/PerformanceLevel.h"

#include <cstdint>
#include <optional>

namespace Zenvar
{

// Holds a performance level from its making until it is disposed (or goes out of scope).
// It can be made and disposed on any thread; a second dispose does nothing, and a scope
// made while another manager instance was loaded releases nothing in the current one.
class PerformanceRequirement
{
public:
    explicit PerformanceRequirement(PerformanceLevel level);
    ~PerformanceRequirement() { Dispose(); }
    PerformanceRequirement(PerformanceRequirement&& other) noexcept;
    PerformanceRequirement& operator=(PerformanceRequirement&& other) noexcept;
    PerformanceRequirement(const PerformanceRequirement&) = delete;
    PerformanceRequirement& operator=(const PerformanceRequirement&) = delete;

    void Dispose();
    bool IsHeld() const { return _level.has_value(); }

private:
    std::optional<PerformanceLevel> _level;
    uint64_t _generation = 0;
};

} // namespace Zenvar
