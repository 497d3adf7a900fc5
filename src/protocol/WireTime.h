#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace Zenvar::Protocol
{

// Server times are 64-bit seconds, far wider than the clock's time point can hold
// (its ticks are finer than a second). A value beyond the clock's range reads as the
// nearest representable moment instead of overflowing.
struct WireTime
{
    using TimePoint = std::chrono::system_clock::time_point;

    // `seconds` after the epoch.
    static TimePoint FromSeconds(int64_t seconds) { return AddSeconds(TimePoint{}, seconds); }

    // `seconds` after (or before, when negative) `base`.
    static TimePoint AddSeconds(TimePoint base, int64_t seconds)
    {
        using Duration = TimePoint::duration;
        using Rep = Duration::rep;
        static_assert(std::chrono::treat_as_floating_point_v<Rep> == false);
        constexpr Rep ticksPerSecond = std::chrono::duration_cast<Duration>(std::chrono::seconds{1}).count();
        Rep ticks = 0;
        if (__builtin_mul_overflow(seconds, ticksPerSecond, &ticks))
            return seconds < 0 ? TimePoint::min() : TimePoint::max();
        Rep sum = 0;
        if (__builtin_add_overflow(base.time_since_epoch().count(), ticks, &sum))
            return ticks < 0 ? TimePoint::min() : TimePoint::max();
        return TimePoint{Duration{sum}};
    }
};

} // namespace Zenvar::Protocol
