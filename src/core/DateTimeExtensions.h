#pragma once

#include "core/DateTime.h"

#include <string>

namespace Zenvar
{

struct DateTimeExtensions
{
    // The current local time plus `expiresIn` seconds.
    static DateTime ToDateTimeRelative(int expiresIn);
    // All three in UTC (a time not marked as UTC is taken as local): start <= time < end.
    static bool IsInRange(const DateTime& time, const DateTime& start, const DateTime& end);
    // Seconds and fractions dropped; the result carries no time-zone marking.
    static DateTime FloorSeconds(const DateTime& time);
    // "yyyy-MM-dd" in the Gregorian calendar with ASCII digits.
    static std::string ToDateString(const DateTime& date);
};

} // namespace Zenvar
