#pragma once

#include "core/DateTime.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Zenvar::Localization
{

// A parameter of a localized text, already turned into a string: a plain text, a
// number in the current language's format, a relative time, a countdown, a
// duration or a date. Number and date formats follow the culture of the loaded
// database's current language (the core kit's current culture while none is loaded).
class LocalizedValue
{
public:
    LocalizedValue() = default;
    // Conversions as the system writes them: texts unchanged, integers as whole
    // numbers, floats with two decimals.
    LocalizedValue(std::string value) : _value(std::move(value)) {}
    LocalizedValue(const char* value) : _value(value ? value : "") {}
    LocalizedValue(int32_t value);
    LocalizedValue(float value);

    // The empty string; fills every parameter a caller does not give.
    static const LocalizedValue& None();

    const std::string& Value() const { return _value; }
    const std::string& ToString() const { return _value; }
    operator const std::string&() const { return _value; }

    // The value with group separators and exactly `decimalPoints` decimals, halves
    // away from zero; abbreviated, 1,000 and more become thousands with "K" and
    // 1,000,000 and more millions with "M".
    static LocalizedValue Numeric(double value, int decimalPoints, bool abbreviated);

    // Relative time since (TimeAgo) or until (TimeIn) `value`, against the current local
    // time: words from the relative-time keys, or a short form ("<1m", "5m", "3h", "2d",
    // a date beyond 30 days).
    static LocalizedValue TimeAgo(const DateTime& value, bool shortForm);
    static LocalizedValue TimeIn(const DateTime& value, bool shortForm);
    // "1 day", "3 hours": the largest non-zero unit, in English.
    static LocalizedValue TimeSpan(std::chrono::nanoseconds span);
    // "1d 1h", "1h 0m", "1m 1s", "45s", "0s".
    static LocalizedValue TimeLeft(int32_t secondsLeft);
    // "1:02:03" above an hour, else "2:05".
    static LocalizedValue HoursMinutesSeconds(int32_t duration);
    // "1h 2m" above an hour, else "0m".
    static LocalizedValue HoursMinutes(int32_t duration);
    // "MMMM yyyy", "dd MMM yy", "dd MMM" in the current language's culture.
    static LocalizedValue MonthAndYear(const DateTime& value);
    static LocalizedValue DayAndMonthAndYear(const DateTime& value);
    static LocalizedValue DayAndMonth(const DateTime& value);

    friend bool operator==(const LocalizedValue& a, const LocalizedValue& b) { return a._value == b._value; }

private:
    static LocalizedValue Relative(const DateTime& value, int64_t spanTicks, bool shortForm);

    std::string _value;
};

} // namespace Zenvar::Localization
