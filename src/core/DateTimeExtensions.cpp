/*
 * Small helpers over DateTime for expiry times, range tests, rounding and date text, none of which
 * keeps state.
 */
#include "core/DateTimeExtensions.h"

#include <fmt/format.h>

namespace Zenvar
{

DateTime DateTimeExtensions::ToDateTimeRelative(int expiresIn)
{
    return DateTime::Now().AddSeconds(expiresIn);
}

bool DateTimeExtensions::IsInRange(const DateTime& time, const DateTime& start, const DateTime& end)
{
    DateTime t = time.ToUniversalTime();
    // The end is exclusive, so adjoining ranges never both match, and start equal to end matches
    // nothing.
    return start.ToUniversalTime() <= t && t < end.ToUniversalTime();
}

DateTime DateTimeExtensions::FloorSeconds(const DateTime& time)
{
    constexpr int64_t ticksPerMinute = 60 * DateTime::TicksPerSecond;
    // Rounds down to the minute: 12:34:56.7 becomes 12:34:00.
    return DateTime(time.Ticks() - time.Ticks() % ticksPerMinute, DateTimeKind::Unspecified);
}

std::string DateTimeExtensions::ToDateString(const DateTime& date)
{
    return fmt::format("{:04}-{:02}-{:02}", date.Year(), date.Month(), date.Day());
}

} // namespace Zenvar
