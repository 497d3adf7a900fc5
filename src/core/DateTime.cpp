/*
 * Implements the tick arithmetic behind calendar dates, clock readings, file times and zone
 * conversion. Calendar input is turned into a day number and scaled to ticks, and Civil reverses
 * this for the date getters. The two constructors reject out-of-range input, whereas clock and
 * zone conversions clamp their result first, so they stop at the ends of the range. Local time
 * goes through ICU's default zone, looked up anew on each conversion.
 */
#include "core/DateTime.h"

#include "core/CoreExceptions.h"
#include "platform/tasks/Clock.h"

#include <cmath>
#include <memory>
#include <unicode/timezone.h>

namespace Zenvar
{

namespace
{

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at the year's end. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and
    // doe 135080, hence 584388 + 135080 - 719468 + 719162 = 719162 days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days separate 0000-03-01 from 1970-01-01; 719162 separate 0001-01-01 from 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table unchecked.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

[[noreturn]] void OutOfRange(const char* param)
{
    throw ArgumentOutOfRangeException(
        WithParameter("Specified argument was out of the range of valid values.", param));
}

// The local zone's offset from UTC in ticks at a moment given either as UTC or as
// local wall time.
int64_t LocalOffsetTicks(int64_t ticks, bool ticksAreLocal)
{
    // createDefault hands over ownership of a new zone object, which the unique_ptr frees.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    auto ms = static_cast<UDate>(static_cast<double>(ticks - DateTime::UnixEpochTicks) / 10'000.0);
    // ICU returns the standard offset and the daylight saving part separately, both in
    // milliseconds; their sum is the full offset, at 10,000 ticks per millisecond.
    zone->getOffset(ms, ticksAreLocal, raw, dst, status);
    // A failed lookup counts as a zero offset, so local time then equals UTC.
    if (U_FAILURE(status))
        return 0;
    return (static_cast<int64_t>(raw) + dst) * 10'000;
}

int64_t Clamp(int64_t ticks)
{
    // Keeps a zone shift near either end of the range from making the constructor throw: midnight
    // on 0001-01-01 local time in a zone ahead of UTC becomes tick 0.
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

} // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : _ticks(ticks), _kind(kind)
{
    if (ticks < 0 || ticks > MaxTicks)
        OutOfRange("ticks");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : _kind(kind)
{
    // The day test comes last because DaysInMonth relies on the month having been checked.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw ArgumentOutOfRangeException(
            WithParameter("Year, Month, and Day parameters describe an un-representable DateTime.", "day"));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException(WithParameter(
            "Hour, Minute, and Second parameters describe an un-representable DateTime.", "second"));
    _ticks = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * TicksPerDay +
             (int64_t{hour} * 3600 + minute * 60 + second) * TicksPerSecond;
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point t)
{
    auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                     t.time_since_epoch())
                     .count();
    return DateTime(Clamp(ticks + UnixEpochTicks), DateTimeKind::Utc);
}

DateTime DateTime::UtcNow()
{
    return FromTimePoint(Clock::WallNow());
}

DateTime DateTime::Now()
{
    return UtcNow().ToLocalTime();
}

DateTime DateTime::FromFileTimeUtc(int64_t fileTime)
{
    // Comparing against the limit minus the epoch avoids overflowing the addition below.
    if (fileTime < 0 || fileTime > MaxTicks - FileTimeEpochTicks)
        OutOfRange("fileTime");
    return DateTime(fileTime + FileTimeEpochTicks, DateTimeKind::Utc);
}

DateTime DateTime::FromFileTime(int64_t fileTime)
{
    return FromFileTimeUtc(fileTime).ToLocalTime();
}

int64_t DateTime::ToFileTimeUtc() const
{
    // Only a Local time is converted here; Unspecified ticks are taken as UTC already. Moments
    // before 1601 come out negative and are refused.
    int64_t ticks = (_kind == DateTimeKind::Local ? ToUniversalTime() : *this)._ticks - FileTimeEpochTicks;
    if (ticks < 0)
        throw ArgumentOutOfRangeException(WithParameter("Not a valid Win32 FileTime.", "fileTime"));
    return ticks;
}

int64_t DateTime::ToFileTime() const
{
    // Converting first makes an Unspecified time count as local; the result is marked UTC, so the
    // next call does not shift it again.
    return ToUniversalTime().ToFileTimeUtc();
}

void DateTime::Civil(int& year, int& month, int& day) const
{
    // Inverse of DaysFromCivil, moving the day count back to a 0000-03-01 origin. Tick 0 gives z =
    // 306, yoe 0, doy 306 and mp 10, which is day 1, month 1, and year 0 + 1.
    int64_t z = _ticks / TicksPerDay - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing. On the last day of an era, 146096 - 100
    // + 4 - 1 = 145999 gives year 399; without the final term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int DateTime::Year() const
{
    int y, m, d;
    Civil(y, m, d);
    return y;
}

int DateTime::Month() const
{
    int y, m, d;
    Civil(y, m, d);
    return m;
}

int DateTime::Day() const
{
    int y, m, d;
    Civil(y, m, d);
    return d;
}

DateTime DateTime::ToUniversalTime() const
{
    if (_kind == DateTimeKind::Utc)
        return *this;
    return DateTime(Clamp(_ticks - LocalOffsetTicks(_ticks, true)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (_kind == DateTimeKind::Local)
        return *this;
    return DateTime(Clamp(_ticks + LocalOffsetTicks(_ticks, false)), DateTimeKind::Local);
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    // Both limits are tested before adding, so the sum itself cannot overflow. The kind carries
    // over to the result.
    if ((ticks > 0 && _ticks > MaxTicks - ticks) || (ticks < 0 && _ticks < -ticks))
        OutOfRange("value");
    return DateTime(_ticks + ticks, _kind);
}

DateTime DateTime::AddSeconds(double seconds) const
{
    // Rounds to whole milliseconds: 1.2346 seconds becomes 1235 ms, or 12,350,000 ticks.
    double ticks = std::round(seconds * 1000.0) * 10'000.0;
    // Written as a negated range test so that NaN, which fails every comparison, is refused before
    // the integer cast.
    if (!(ticks > -static_cast<double>(MaxTicks) - 1 && ticks < static_cast<double>(MaxTicks) + 1))
        OutOfRange("value");
    return AddTicks(static_cast<int64_t>(ticks));
}

int64_t DateTime::SecondsSinceUnixEpoch() const
{
    int64_t diff = _ticks - UnixEpochTicks;
    int64_t s = diff / TicksPerSecond;
    // Division truncates towards zero, so a negative remainder needs one step down: one tick
    // before 1970 gives -1, not 0.
    if (diff % TicksPerSecond < 0)
        --s;
    return s;
}

} // namespace Zenvar
