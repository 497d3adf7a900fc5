/*
 * Turns numbers, dates and durations into the finished text that is put into a localized string.
 * Numbers and dates go through CurrentCulture, so they follow the loaded language, while the
 * relative times take their long wording from plural texts in Strings. The text is made when the
 * value is constructed, so a value kept for later does not follow a change of language. The
 * compact duration forms use fixed English units and need no database.
 */
#include "localization/LocalizedValue.h"

#include "localization/LocalizationManager.h"
#include "localization/Strings.h"

#include <charconv>
#include <cstdlib>

namespace Zenvar::Localization
{

namespace
{

// Ticks are 100 nanoseconds long, the unit TimeSpan converts to.
constexpr int64_t TicksPerMinute = 60 * DateTime::TicksPerSecond;
constexpr int64_t TicksPerHour = 60 * TicksPerMinute;

// The current language's culture; the core kit's current culture while no database is loaded.
Culture CurrentCulture()
{
    if (LocalizationDatabase* db = LocalizationManager::Database())
    {
        // The database can be present without a culture when it has not been loaded itself; the
        // fallback below then applies.
        if (std::optional<Culture> culture = db->Culture())
            return *culture;
    }
    return Culture::Current();
}

// A float as the decimal number the platform makes of it: its value to seven
// significant digits (2.1f is 2.1, not 2.0999999).
double FloatAsDecimal(float value)
{
    // 32 characters are ample: seven digits with sign, point and exponent take 13 at the most.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    double result = value;
    // Reading the short text back as a double gives the double nearest to 2.1, where a plain
    // conversion would keep the float's error. If the conversion fails, the plain one stands.
    if (ec == std::errc())
        std::from_chars(buffer, end, result);
    return result;
}

// "{0:00}": at least two digits, the sign in front.
std::string TwoDigits(int64_t value)
{
    // The sign is taken off first so that the padding goes between it and the digit: -5 gives
    // "-05".
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2)
        digits.insert(0, 1, '0');
    return value < 0 ? "-" + digits : digits;
}

DateTime AsLocal(const DateTime& value)
{
    // A time of another kind than UTC is taken as local already and left as it is.
    return value.Kind() == DateTimeKind::Utc ? value.ToLocalTime() : value;
}

} // namespace

LocalizedValue::LocalizedValue(int32_t value) : LocalizedValue(Numeric(value, 0, false)) {}

LocalizedValue::LocalizedValue(float value) : LocalizedValue(Numeric(FloatAsDecimal(value), 2, false)) {}

const LocalizedValue& LocalizedValue::None()
{
    // Made on the first call and kept for the rest of the program, so the reference can serve as a
    // default argument.
    static const LocalizedValue none;
    return none;
}

LocalizedValue LocalizedValue::Numeric(double value, int decimalPoints, bool abbreviated)
{
    const char* suffix = "";
    if (abbreviated)
    {
        // The larger limit is tested first, since a million also passes the test for a thousand.
        // 1500 is divided to 1.5 and gets "K".
        if (value >= 1'000'000)
        {
            value /= 1'000'000;
            suffix = "M";
        }
        else if (value >= 1'000)
        {
            value /= 1'000;
            suffix = "K";
        }
    }
    return LocalizedValue(CurrentCulture().FormatNumber(value, decimalPoints) + suffix);
}

// The span in ticks picks the wording; the date itself is used just for the short form from 31
// days on. TimeAgo and TimeIn pass the distance with opposite signs, and a negative span lands in
// the first branch, the one for less than a minute.
LocalizedValue LocalizedValue::Relative(const DateTime& value, int64_t span, bool shortForm)
{
    if (span < DateTime::TicksPerDay)
    {
        if (span < TicksPerHour)
        {
            if (span < TicksPerMinute)
                return shortForm ? LocalizedValue("<1m") : LocalizedValue(Strings::just_now.Format());
            // Division drops the remainder here and below, so 119 seconds count as one minute.
            int64_t minutes = span / TicksPerMinute;
            return shortForm
                       ? LocalizedValue(std::to_string(minutes) + "m")
                       : LocalizedValue(Strings::num_minutes_ago.FormatPlural(static_cast<double>(minutes)));
        }
        int64_t hours = span / TicksPerHour;
        return shortForm ? LocalizedValue(std::to_string(hours) + "h")
                         : LocalizedValue(Strings::num_hours_ago.FormatPlural(static_cast<double>(hours)));
    }
    int64_t days = span / DateTime::TicksPerDay;
    if (days <= 6)
        return shortForm ? LocalizedValue(std::to_string(days) + "d")
                         : LocalizedValue(Strings::num_days_ago.FormatPlural(static_cast<double>(days)));
    // From 7 to 30 days the short form still counts days, while the long form turns to whole
    // weeks: 30 days give 30 / 7 = 4.
    if (days <= 30)
        return shortForm ? LocalizedValue(std::to_string(days) + "d")
                         : LocalizedValue(Strings::num_weeks_ago.FormatPlural(static_cast<double>(days / 7)));
    // The long form goes on in weeks up to 364 / 7 = 52, so the years below start at 365 / 365 = 1
    // and do not show 0.
    if (days <= 364)
        return shortForm ? LocalizedValue(CurrentCulture().FormatDate(value, "MMM dd"))
                         : LocalizedValue(Strings::num_weeks_ago.FormatPlural(static_cast<double>(days / 7)));
    return shortForm ? LocalizedValue(CurrentCulture().FormatDate(value, "MMM dd"))
                     : LocalizedValue(Strings::num_years_ago.FormatPlural(static_cast<double>(days / 365)));
}

LocalizedValue LocalizedValue::TimeAgo(const DateTime& value, bool shortForm)
{
    // A UTC time is compared (and shown) as the local time it is, not as its raw ticks.
    DateTime local = AsLocal(value);
    return Relative(local, DateTime::Now().Ticks() - local.Ticks(), shortForm);
}

LocalizedValue LocalizedValue::TimeIn(const DateTime& value, bool shortForm)
{
    DateTime local = AsLocal(value);
    return Relative(local, local.Ticks() - DateTime::Now().Ticks(), shortForm);
}

LocalizedValue LocalizedValue::TimeSpan(std::chrono::nanoseconds span)
{
    int64_t ticks = span.count() / 100;
    int64_t days = ticks / DateTime::TicksPerDay;
    // The remainders leave what is over from the next larger unit: 90 minutes give 1 hour and 30
    // minutes. The largest unit that is not zero is then the one shown, here "1 hour".
    int64_t hours = ticks / TicksPerHour % 24;
    int64_t minutes = ticks / TicksPerMinute % 60;
    int64_t seconds = ticks / DateTime::TicksPerSecond % 60;
    int64_t number = seconds;
    const char* unit = " second";
    if (days != 0)
    {
        number = days;
        unit = " day";
    }
    else if (hours != 0)
    {
        number = hours;
        unit = " hour";
    }
    else if (minutes != 0)
    {
        number = minutes;
        unit = " minute";
    }
    return LocalizedValue(std::to_string(number) + unit + (number >= 2 ? "s" : ""));
}

LocalizedValue LocalizedValue::TimeLeft(int32_t secondsLeft)
{
    // The two largest units are shown from a minute upwards. 90061 seconds split into 1 day, 1
    // hour, 1 minute and 1 second and give "1d 1h".
    int32_t d = secondsLeft / 86400;
    int32_t h = secondsLeft / 3600 % 24;
    int32_t m = secondsLeft / 60 % 60;
    int32_t s = secondsLeft % 60;
    auto piece = [](int32_t n, char unit) { return std::to_string(n) + unit + ' '; };
    std::string text;
    if (secondsLeft >= 86400)
        text = piece(d, 'd') + piece(h, 'h');
    else if (secondsLeft >= 3600)
        text = piece(h, 'h') + piece(m, 'm');
    else if (secondsLeft >= 60)
        text = piece(m, 'm') + piece(s, 's');
    else if (secondsLeft >= 1)
        text = piece(s, 's');
    // Zero and negative times match none of the cases above and read as "0s".
    if (text.empty())
        text = piece(0, 's');
    // Removes the space that piece puts after its unit, which is needed between two pieces but not
    // at the end.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return LocalizedValue(std::move(text));
}

LocalizedValue LocalizedValue::HoursMinutesSeconds(int32_t duration)
{
    int64_t d = duration;
    // 3599 gives "59:59" and 3725 gives "1:02:05". The hours are not reduced to days, so 90000
    // gives "25:00:00".
    if (d > 3599)
        return LocalizedValue(std::to_string(d / 3600) + ":" + TwoDigits(d / 60 % 60) + ":" +
                              TwoDigits(d % 60));
    return LocalizedValue(std::to_string(d / 60) + ":" + TwoDigits(d % 60));
}

LocalizedValue LocalizedValue::HoursMinutes(int32_t duration)
{
    int64_t d = duration;
    // Seconds are dropped, not rounded: 3599 gives "59m" and 3725 gives "1h 2m".
    if (d > 3599)
        return LocalizedValue(std::to_string(d / 3600) + "h " + std::to_string(d / 60 % 60) + "m");
    return LocalizedValue(std::to_string(d / 60) + "m");
}

LocalizedValue LocalizedValue::MonthAndYear(const DateTime& value)
{
    // The pattern is the same for every language; the culture is what adapts the result. The date
    // is passed on as it stands, without AsLocal, as in the two functions below.
    return LocalizedValue(CurrentCulture().FormatDate(value, "MMMM yyyy"));
}

LocalizedValue LocalizedValue::DayAndMonthAndYear(const DateTime& value)
{
    return LocalizedValue(CurrentCulture().FormatDate(value, "dd MMM yy"));
}

LocalizedValue LocalizedValue::DayAndMonth(const DateTime& value)
{
    return LocalizedValue(CurrentCulture().FormatDate(value, "dd MMM"));
}

} // namespace Zenvar::Localization
