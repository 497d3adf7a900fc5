#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace Zenvar
{

enum class DateTimeKind
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

// A date and time of day in ticks of 100 nanoseconds since 0001-01-01 00:00, with a
// marking of whether it is UTC, local time or unspecified. Local time is the time
// zone of the environment (ICU's default zone). Comparisons look at the ticks only.
class DateTime
{
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86400 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr int64_t FileTimeEpochTicks = 504'911'232'000'000'000;

    constexpr DateTime() = default;
    // Ticks outside 0..MaxTicks fail with an argument-out-of-range error.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // An invalid date or time fails with an argument-out-of-range error.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }

    // The current time of the injectable clock.
    static DateTime UtcNow();
    static DateTime Now();

    static DateTime FromTimePoint(std::chrono::system_clock::time_point t);
    // A Windows file time (100-ns units since 1601-01-01 UTC) read as local time; a
    // negative or too large value fails with an argument-out-of-range error.
    static DateTime FromFileTime(int64_t fileTime);
    static DateTime FromFileTimeUtc(int64_t fileTime);
    // The file time of this moment; a local (or unspecified) time is converted from local time first.
    int64_t ToFileTime() const;
    int64_t ToFileTimeUtc() const;

    constexpr int64_t Ticks() const { return _ticks; }
    constexpr DateTimeKind Kind() const { return _kind; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(_ticks / (3600 * TicksPerSecond) % 24); }
    int Minute() const { return static_cast<int>(_ticks / (60 * TicksPerSecond) % 60); }
    int Second() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(_ticks / 10'000 % 1000); }

    // A UTC time is returned as is; a local or unspecified one is converted from local time.
    DateTime ToUniversalTime() const;
    // A local time is returned as is; a UTC or unspecified one is converted to local time.
    DateTime ToLocalTime() const;

    // Fails with an argument-out-of-range error when the result leaves the range.
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;

    // Whole seconds since 1970 (towards minus infinity) of the ticks as they stand.
    int64_t SecondsSinceUnixEpoch() const;

    friend constexpr bool operator==(const DateTime& a, const DateTime& b) { return a._ticks == b._ticks; }
    friend constexpr std::strong_ordering operator<=>(const DateTime& a, const DateTime& b)
    {
        return a._ticks <=> b._ticks;
    }

private:
    void Civil(int& year, int& month, int& day) const;

    int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

} // namespace Zenvar
