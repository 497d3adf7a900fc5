/*
 * Turns numbers into short display text for the current culture through ICU's number formatters.
 * Whole counts go through FormatInt, which shares its grouping rules with the large unsigned case,
 * while scaled values go through Format as doubles. An ICU failure falls back to std::to_string,
 * so callers get plain text and no error. Suffixes such as K, M and KB are appended after
 * formatting and are not translated.
 */
#include "core/IntExtensions.h"

#include "core/CultureInfo.h"

#include <cmath>
#include <unicode/numberformatter.h>

namespace Zenvar
{

namespace
{

using icu::number::LocalizedNumberFormatter;
using icu::number::NumberFormatter;
using icu::number::Precision;

icu::Locale CurrentLocale()
{
    return icu::Locale(CultureInfo::IcuLocaleId().c_str());
}

std::string ToUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// "N0" / "#,0": the culture's group separators (from 1000 up) and no decimals.
LocalizedNumberFormatter Grouped()
{
    // ON_ALIGNED groups four-digit numbers too, in cultures such as Spanish where ICU's automatic
    // grouping would leave 1000 without a separator.
    return NumberFormatter::withLocale(CurrentLocale())
        .precision(Precision::integer())
        .grouping(UNUM_GROUPING_ON_ALIGNED);
}

std::string Format(const LocalizedNumberFormatter& formatter, double value)
{
    // ICU calls do nothing once status holds an error, so one check at the end covers both the
    // formatting and the conversion to text.
    UErrorCode status = U_ZERO_ERROR;
    auto text = formatter.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? ToUtf8(text) : std::to_string(value);
}

std::string FormatInt(int64_t value)
{
    UErrorCode status = U_ZERO_ERROR;
    auto text = Grouped().formatInt(value, status).toString(status);
    return U_SUCCESS(status) ? ToUtf8(text) : std::to_string(value);
}

// "0.#": at most one decimal, halves away from zero, no grouping.
std::string OneDecimal(double value)
{
    auto formatter = NumberFormatter::withLocale(CurrentLocale())
                         .precision(Precision::maxFraction(1))
                         .roundingMode(UNUM_ROUND_HALFUP)
                         .grouping(UNUM_GROUPING_OFF);
    return Format(formatter, value);
}

} // namespace

std::string IntExtensions::WithCommas(int32_t value)
{
    return FormatInt(value);
}
std::string IntExtensions::WithCommas(uint32_t value)
{
    return FormatInt(value);
}
std::string IntExtensions::WithCommas(int64_t value)
{
    return FormatInt(value);
}

std::string IntExtensions::WithCommas(uint64_t value)
{
    // formatInt takes a signed 64-bit number, so a larger value is handed over as decimal digits;
    // a cast would turn it negative.
    if (value <= static_cast<uint64_t>(INT64_MAX))
        return FormatInt(static_cast<int64_t>(value));
    UErrorCode status = U_ZERO_ERROR;
    std::string digits = std::to_string(value);
    auto text = Grouped().formatDecimal(icu::StringPiece(digits), status).toString(status);
    return U_SUCCESS(status) ? ToUtf8(text) : digits;
}

std::string IntExtensions::Abbreviate(int32_t value)
{
    // 2500000 gives 2.5M, and the largest int32_t gives 2147.5M because OneDecimal does not group.
    if (value > 999999)
        return OneDecimal(value / 1000000.0) + "M";
    // The integer division cuts off the remainder, so 999999 gives 999K and not 1000K.
    if (value > 9999)
    {
        // "#,#K", with any "," then turned into ".".
        std::string text = FormatInt(value / 1000);
        for (char& c : text)
        {
            if (c == ',')
                c = '.';
        }
        return text + "K";
    }
    // Negative values of any size end up here and are written in full.
    if (value < 1000)
        return FormatInt(value);
    return OneDecimal(value / 1000.0) + "K";
}

std::string IntExtensions::ToSizeInBytes(uint64_t byteCount)
{
    // Seven suffixes are enough: the largest uint64_t is just under 16 * 1024^6, so k stops at 6.
    static constexpr const char* suffixes[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (byteCount == 0)
        return "0B";
    // The power is counted exactly: a logarithm in floating point can fall just
    // short at exact powers of 1024.
    int k = 0;
    for (uint64_t m = byteCount; m >= 1024; m /= 1024)
        ++k;
    // For 1280 bytes k is 1 and scaled is 1.25; 12.5 rounds to the even 12, which gives 1.2KB.
    double scaled = static_cast<double>(byteCount) / std::pow(1024.0, k);
    double rounded = std::nearbyint(scaled * 10.0) / 10.0;
    auto formatter = NumberFormatter::withLocale(CurrentLocale())
                         .precision(Precision::unlimited())
                         .grouping(UNUM_GROUPING_OFF);
    return Format(formatter, rounded) + suffixes[k];
}

std::string IntExtensions::ToSizeInBytes(int64_t byteCount)
{
    // The magnitude of the smallest value does not fit a signed 64-bit number.
    uint64_t magnitude =
        byteCount < 0 ? 0 - static_cast<uint64_t>(byteCount) : static_cast<uint64_t>(byteCount);
    return ToSizeInBytes(magnitude);
}

std::string IntExtensions::ToSizeInBytes(int32_t byteCount)
{
    return ToSizeInBytes(static_cast<int64_t>(byteCount));
}

} // namespace Zenvar
