/*
 * Checks how LocalizedValue turns numbers, dates and durations into display text. The fixture
 * tests load a language through Use, build values and compare the text with an English and a
 * German expectation, so both the culture's formatting and the translated phrases are covered.
 * Calling Use again switches the language in the middle of a test. The duration tests at the end
 * run without the fixture and expect the same short or English text with no language loaded.
 */
#include "LocalizationTestSupport.h"
#include "localization/Strings.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Localization;
using namespace Zenvar::Localization::Testing;
using namespace std::chrono_literals;

namespace
{

// Holds just the time-ago phrases. The first entry of each list is the form for one and the second
// the form for other counts, so 1 gives "vor 1 Tag" and 6 gives "vor 6 Tagen".
Json German()
{
    return LanguageFile("German", {{"just_now", "gerade eben"},
                                   {"num_minutes_ago", Json::array({"vor {0} Minute", "vor {0} Minuten"})},
                                   {"num_hours_ago", Json::array({"vor {0} Stunde", "vor {0} Stunden"})},
                                   {"num_days_ago", Json::array({"vor {0} Tag", "vor {0} Tagen"})},
                                   {"num_weeks_ago", Json::array({"vor {0} Woche", "vor {0} Wochen"})},
                                   {"num_years_ago", Json::array({"vor {0} Jahr", "vor {0} Jahren"})}});
}

// The shipped English table and a German one, loaded in the language of the test.
class LocalizedValues : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the loaded localization goes first, while the
    // harness and the pinned culture still exist. Keep it declared last.
    Zenvar::Testing::EngineHarness harness;
    PinnedCulture culture{"en-US"};
    std::optional<LoadedLocalization> localization;

    // The emplace call destroys the previous localization before it constructs the next one, so
    // two are not alive together when a test changes language.
    void Use(const std::string& language) { localization.emplace(ShippedWith({{"de", German()}}), language); }
};

struct NumericCase
{
    double value;
    int decimals;
    bool abbreviated;
    const char* english;
    const char* german;
};

TEST_F(LocalizedValues, NumbersFollowTheCurrentLanguagesCulture)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The double nearest to 2.675 lies
    // slightly below it, yet 2.68 is expected, so rounding must follow the decimal digits and not
    // the exact binary value. Abbreviation starts at 1000 and rounds after dividing, so 1500
    // without decimals becomes 2K. A negative number is written in full even when abbreviation is
    // asked for.
    const NumericCase cases[] = {
        {1234567, 0, false, "1,234,567", "1.234.567"},
        {1234, 0, false, "1,234", "1.234"},
        {1500, 0, true, "2K", "2K"},
        {1500, 1, true, "1.5K", "1,5K"},
        {999, 0, true, "999", "999"},
        {1000, 0, true, "1K", "1K"},
        {2500000, 1, true, "2.5M", "2,5M"},
        {1000000, 0, true, "1M", "1M"},
        {-1500, 0, true, "-1,500", "-1.500"},
        {2.675, 2, false, "2.68", "2,68"},
        {2.5, 0, false, "3", "3"},
        {-2.5, 0, false, "-3", "-3"},
        {0.125, 2, false, "0.13", "0,13"},
        {7, 3, false, "7.000", "7,000"},
    };
    for (const char* language : {"en", "de"})
    {
        Use(language);
        for (const NumericCase& c : cases)
        {
            EXPECT_EQ(LocalizedValue::Numeric(c.value, c.decimals, c.abbreviated).Value(),
                      std::string(language) == "en" ? c.english : c.german)
                << language << " " << c.value << " " << c.decimals << " " << c.abbreviated;
        }
    }
}

TEST_F(LocalizedValues, ConversionsFromNumbersUseWholeNumbersAndTwoDecimals)
{
    Use("en");
    // Integers are grouped but get no decimals, while floats are padded to two, so 2.5 becomes
    // 2.50.
    EXPECT_EQ(LocalizedValue(7).Value(), "7");
    EXPECT_EQ(LocalizedValue(12345).Value(), "12,345");
    EXPECT_EQ(LocalizedValue(2.5f).Value(), "2.50");
    // The float is taken at its seven significant digits: 1.005, which rounds up.
    EXPECT_EQ(LocalizedValue(1.005f).Value(), "1.01");
    EXPECT_EQ(LocalizedValue("text").Value(), "text");
    Use("de");
    EXPECT_EQ(LocalizedValue(2.5f).Value(), "2,50");
}

TEST_F(LocalizedValues, DatesUseTheCulturesMonthNames)
{
    // The single-digit day shows the zero padding, and the time of day must not appear in any of
    // the texts. The abbreviated German month is still "März", so the short forms match the long
    // one there.
    const DateTime date(2024, 3, 5, 18, 30, 0);
    Use("en");
    EXPECT_EQ(LocalizedValue::MonthAndYear(date).Value(), "March 2024");
    EXPECT_EQ(LocalizedValue::DayAndMonthAndYear(date).Value(), "05 Mar 24");
    EXPECT_EQ(LocalizedValue::DayAndMonth(date).Value(), "05 Mar");
    Use("de");
    EXPECT_EQ(LocalizedValue::MonthAndYear(date).Value(), "März 2024");
    EXPECT_EQ(LocalizedValue::DayAndMonthAndYear(date).Value(), "05 März 24");
    EXPECT_EQ(LocalizedValue::DayAndMonth(date).Value(), "05 März");
}

struct AgoCase
{
    // Positive values lie in the past and negative ones in the future, because the test adds the
    // negated number to the current time.
    int64_t secondsAgo;
    const char* shortForm;
    const char* english;
    const char* german;
};

TEST_F(LocalizedValues, TimeAgoInWordsAndInShortForm)
{
    constexpr int64_t m = 60, h = 3600, d = 86400;
    // The rows sit on both sides of the unit limits, and units are cut off, not rounded: 59
    // minutes and 59 seconds is still 59 minutes. The short form stays in days where the long form
    // moves to weeks, so 10 days reads "10d" but "1 week ago". A value five hours ahead counts as
    // just now.
    const AgoCase cases[] = {
        {30, "<1m", "just now", "gerade eben"},
        {0, "<1m", "just now", "gerade eben"},
        {-5 * h, "<1m", "just now", "gerade eben"},
        {m, "1m", "1 minute ago", "vor 1 Minute"},
        {59 * m + 59, "59m", "59 minutes ago", "vor 59 Minuten"},
        {h, "1h", "1 hour ago", "vor 1 Stunde"},
        {23 * h + 59 * m, "23h", "23 hours ago", "vor 23 Stunden"},
        {d, "1d", "1 day ago", "vor 1 Tag"},
        {6 * d + 23 * h, "6d", "6 days ago", "vor 6 Tagen"},
        {7 * d, "7d", "1 week ago", "vor 1 Woche"},
        {10 * d, "10d", "1 week ago", "vor 1 Woche"},
        {30 * d + 12 * h, "30d", "4 weeks ago", "vor 4 Wochen"},
    };
    for (const char* language : {"en", "de"})
    {
        Use(language);
        for (const AgoCase& c : cases)
        {
            // This relies on the harness clock standing still. If a second passed before the text
            // was made, the row of 59 minutes and 59 seconds would read as one hour.
            DateTime value = DateTime::Now().AddSeconds(static_cast<double>(-c.secondsAgo));
            EXPECT_EQ(LocalizedValue::TimeAgo(value, true).Value(), c.shortForm) << c.secondsAgo;
            EXPECT_EQ(LocalizedValue::TimeAgo(value, false).Value(),
                      std::string(language) == "en" ? c.english : c.german)
                << language << " " << c.secondsAgo;
        }
    }
}

TEST_F(LocalizedValues, BeyondThirtyDaysTheShortFormIsTheDate)
{
    // The manual clock starts at 2026-01-01 00:00 UTC; the values are UTC noons, so
    // their local dates hold in any time zone within eleven hours of UTC.
    struct Case
    {
        DateTime value;
        const char* english;
        const char* englishLong;
        const char* german;
        const char* germanLong;
    };
    // The long form divides whole elapsed days. From noon on 22 November to the start of 2026 is
    // 39.5 days, which gives 5 weeks; 2 January is 363.5 days back and gives 51 weeks, still short
    // of a year. The short form carries no year, even for the value from 2023.
    const Case cases[] = {
        {DateTime(2025, 11, 22, 12, 0, 0, DateTimeKind::Utc), "Nov 22", "5 weeks ago", "Nov. 22",
         "vor 5 Wochen"},
        {DateTime(2025, 1, 2, 12, 0, 0, DateTimeKind::Utc), "Jan 02", "51 weeks ago", "Jan. 02",
         "vor 51 Wochen"},
        {DateTime(2024, 12, 20, 12, 0, 0, DateTimeKind::Utc), "Dec 20", "1 year ago", "Dez. 20",
         "vor 1 Jahr"},
        {DateTime(2023, 6, 1, 12, 0, 0, DateTimeKind::Utc), "Jun 01", "2 years ago", "Juni 01",
         "vor 2 Jahren"},
    };
    for (const char* language : {"en", "de"})
    {
        Use(language);
        bool en = std::string(language) == "en";
        for (const Case& c : cases)
        {
            EXPECT_EQ(LocalizedValue::TimeAgo(c.value, true).Value(), en ? c.english : c.german) << c.english;
            EXPECT_EQ(LocalizedValue::TimeAgo(c.value, false).Value(), en ? c.englishLong : c.germanLong)
                << c.english;
        }
    }
}

TEST_F(LocalizedValues, TimeInCountsTowardsTheValueWithTheSameTexts)
{
    Use("en");
    // TimeIn measures forward from now, so the value two hours and five seconds ahead gives 2h and
    // the one 600 seconds in the past falls to the lowest text. The long form reuses the "ago"
    // phrases.
    EXPECT_EQ(LocalizedValue::TimeIn(DateTime::Now().AddSeconds(2 * 3600 + 5), true).Value(), "2h");
    EXPECT_EQ(LocalizedValue::TimeIn(DateTime::Now().AddSeconds(3 * 86400), false).Value(), "3 days ago");
    EXPECT_EQ(LocalizedValue::TimeIn(DateTime::Now().AddSeconds(-600), true).Value(), "<1m");
    harness.Advance(90'000);
    // The target is taken from the clock after it was advanced, so 150 seconds remain and are cut
    // to 2 minutes. It also shows that a UTC time is accepted where the lines above pass a local
    // one.
    EXPECT_EQ(LocalizedValue::TimeIn(DateTime::UtcNow().AddSeconds(150), true).Value(), "2m");
}

TEST(LocalizedValueDurations, TimeSpanNamesItsLargestUnitInEnglish)
{
    struct Case
    {
        std::chrono::nanoseconds span;
        const char* expected;
    };
    // Only the largest unit is kept and the rest is dropped: 90 minutes gives 1 hour. Days are the
    // top unit, so 45 days does not become months. The plural "s" needs a count above one, which
    // is why zero and -2 stay singular.
    for (const Case& c : {Case{29h, "1 day"}, Case{3h, "3 hours"}, Case{0s, "0 second"},
                          Case{1min, "1 minute"}, Case{2s, "2 seconds"}, Case{90min, "1 hour"},
                          Case{45 * 24h, "45 days"}, Case{1s + 999ms, "1 second"}, Case{-2h, "-2 hour"}})
        EXPECT_EQ(LocalizedValue::TimeSpan(c.span).Value(), c.expected) << c.expected;
}

TEST(LocalizedValueDurations, CountdownsAndClockStyleDurations)
{
    struct Case
    {
        int32_t seconds;
        const char* expected;
    };
    // The two largest units are shown and smaller ones dropped: 90061 is one day, one hour, one
    // minute and one second, and reads "1d 1h". Below a minute there is one unit, and negative
    // input is held at zero.
    for (const Case& c : {Case{90061, "1d 1h"}, Case{86400, "1d 0h"}, Case{3600, "1h 0m"},
                          Case{3661, "1h 1m"}, Case{86399, "23h 59m"}, Case{61, "1m 1s"}, Case{60, "1m 0s"},
                          Case{45, "45s"}, Case{1, "1s"}, Case{0, "0s"}, Case{-5, "0s"}})
        EXPECT_EQ(LocalizedValue::TimeLeft(c.seconds).Value(), c.expected) << c.seconds;
    // The hour appears only when it is not zero and is never folded into days: 360000 seconds is
    // 100 hours. The leading unit is not padded, the following ones are.
    for (const Case& c : {Case{3723, "1:02:03"}, Case{125, "2:05"}, Case{3599, "59:59"},
                          Case{3600, "1:00:00"}, Case{0, "0:00"}, Case{360000, "100:00:00"}})
        EXPECT_EQ(LocalizedValue::HoursMinutesSeconds(c.seconds).Value(), c.expected) << c.seconds;
    // Seconds are dropped without rounding, so 59 seconds reads "0m".
    for (const Case& c : {Case{3720, "1h 2m"}, Case{59, "0m"}, Case{3599, "59m"}, Case{3600, "1h 0m"}})
        EXPECT_EQ(LocalizedValue::HoursMinutes(c.seconds).Value(), c.expected) << c.seconds;
}

} // namespace
