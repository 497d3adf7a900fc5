/*
 * Pins the exact output of the text, number, date, regex and URI helpers, mostly through tables of
 * input and expected result. Culture and time zone are process-wide settings that change these
 * results, so the two fixtures set them before a test and restore them afterwards. Tests that
 * switch culture do so after their en-US checks and rely on TearDown to undo it. The regex and URI
 * tests need neither fixture.
 */
#include "core/CultureInfo.h"
#include "core/DateTimeExtensions.h"
#include "core/IntExtensions.h"
#include "core/Regex.h"
#include "core/RegexExtensions.h"
#include "core/RichTextUtils.h"
#include "core/StringExtensions.h"
#include "core/UriExtensions.h"
#include "platform/base/Exceptions.h"
#include "platform/tasks/Clock.h"

#include <gtest/gtest.h>

#include <unicode/timezone.h>

using namespace Zenvar;

namespace
{

// Text formatting runs in en-US unless a test picks another culture.
class TextHelpers : public ::testing::Test
{
protected:
    void SetUp() override { CultureInfo::SetCurrent("en-US"); }
    void TearDown() override { CultureInfo::ResetToEnvironment(); }
};

// A fixed local zone for the date helpers.
class DateHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createDefault returns a copy that the caller owns. It is taken before the default is
        // replaced, so TearDown can put the old zone back.
        _saved.reset(icu::TimeZone::createDefault());
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
    }
    void TearDown() override
    {
        // setDefault copies its argument, so _saved keeps ownership, whereas adoptDefault in SetUp
        // takes over the zone passed to it.
        icu::TimeZone::setDefault(*_saved);
        // Drops the manual clock that a test may have installed.
        Clock::Reset();
    }
    std::unique_ptr<icu::TimeZone> _saved;
};

} // namespace

TEST_F(TextHelpers, RichTextWrappers)
{
    struct Case
    {
        std::string actual;
        const char* expected;
    };
    // Colour channels become two hex digits each: 0.5 * 255 = 127.5 rounds to 80 hex, and alpha
    // 0.2 * 255 = 51 is 33 hex. The line height wrapper has no closing tag. A link without its own
    // id uses the text as the id.
    const Case cases[] = {
        {StringExtensions::Boldened("x"), "<b>x</b>"},
        {StringExtensions::Italicized("x"), "<i>x</i>"},
        {StringExtensions::Sized("x", 24), "<size=24>x</size>"},
        {StringExtensions::WithLineHeight("x", 30), "<line-height=30px>x"},
        {StringExtensions::Colored("x", {1, 0.5f, 0, 0.2f}), "<color=#FF800033>x</color>"},
        {StringExtensions::Link("Bob"), "<link=Bob>Bob</link>"},
        {StringExtensions::Link("Bob", "42"), "<link=42>Bob</link>"},
        {StringExtensions::WithGradient("x", TextGradient::MythicalGradient),
         "<gradient=\"MythicalGradient\">x</gradient>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(TextHelpers, CollapsedWhitespace)
{
    EXPECT_EQ(StringExtensions::WithCollapsedWhitespace("a \t\n b"), "a b");
    // A leading run shrinks to one space but is not trimmed away.
    EXPECT_EQ(StringExtensions::WithCollapsedWhitespace("  a"), " a");
    // The escaped bytes are UTF-8 for non-ASCII spaces, which collapse together like ordinary
    // ones.
    EXPECT_EQ(StringExtensions::WithCollapsedWhitespace("a\xc2\xa0\xe2\x80\x83z "), "a z ");
    EXPECT_EQ(StringExtensions::WithCollapsedWhitespace(""), "");
}

TEST_F(TextHelpers, TitleCase)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Words are capitalised, then "or", "the" and "and" go lower after the first word, even where
    // they merely begin a longer one such as "theatre" or "andrew". "Of" and "With" stay
    // capitalised. A hyphen starts a new word and an apostrophe does not. Mixed-case words are
    // normalised, including non-ASCII letters.
    const Case cases[] = {
        {"the lord of the rings", "The Lord Of the Rings"},
        {"war and peace", "War and Peace"},
        {"rock or theatre with andrew", "Rock or theatre With andrew"},
        {"an ORANGE day", "An ORANGE Day"}, // a word of capitals is kept, so its "OR" is not a match
        {"over the moon", "Over the Moon"},
        {"USA today", "USA Today"},
        {"mcdonald's x-ray", "Mcdonald's X-Ray"},
        {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89 \xc3\x89t\xc3\x89",
         "\xc3\x89t\xc3\xa9 \xc3\x89T\xc3\x89 \xc3\x89t\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtensions::ToTitleCase(c.input), c.expected) << c.input;

    CultureInfo::SetCurrent("tr-TR");
    EXPECT_EQ(StringExtensions::ToTitleCase("istanbul ISPARTA"), "\xc4\xb0stanbul ISPARTA");
    EXPECT_EQ(StringExtensions::ToTitleCase("iIi"), "\xc4\xb0\xc4\xb1i");
}

TEST_F(TextHelpers, ParseSizeInBytes)
{
    struct Case
    {
        const char* input;
        // Empty when no number can be read or the number is too large; 0 when a number is found
        // without a known unit.
        std::optional<int64_t> bytes;
    };
    // Units are powers of 1024 in any letter case: 1.5 GB is 1.5 * 1073741824 = 1610612736. The
    // size may sit inside other text, and a point with no digits after it is accepted.
    const Case cases[] = {
        {"1.5 GB", 1610612736},
        {"256mb", 268435456},
        {"cache: 2 Gb please", 2147483648},
        {"0.5MB", 524288},
        {"1. MB", 1048576},
        {"abc", std::nullopt},
        {"512", 0},  // no unit
        {"2 TB", 0}, // unknown unit
        {"99999999999999999999 GB", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtensions::TryParseSizeInBytes(c.input), c.bytes) << c.input;

    // The number is read with a point in every culture.
    CultureInfo::SetCurrent("de-DE");
    EXPECT_EQ(StringExtensions::TryParseSizeInBytes("1.5 GB"), 1610612736);
}

TEST_F(TextHelpers, RemoveTags)
{
    EXPECT_EQ(RichTextUtils::RemoveAllTags("<b>Hi</b> <color=#FF0000>there</color>"), "Hi there");
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Tags named b, i, s and strikethrough survive in either letter case, with their arguments.
    // Other tags go but the text between them stays. A "<" followed by a space, or an empty pair,
    // is not treated as a tag.
    const Case cases[] = {
        {"<b>Hi</b> <color=red>x</color>", "<b>Hi</b> x"},
        {"<B>bold</B><I>it</i><s>x</s><strikethrough>y</strikethrough>",
         "<B>bold</B><I>it</i><s>x</s><strikethrough>y</strikethrough>"},
        // Names that merely begin with an allowed one are removed.
        {"<size=200>big</size><sprite=3><style=H1>h</style><br><link=1>l</link>", "bighl"},
        {"<b attr>keep args</b>", "<b attr>keep args</b>"},
        {"a < b and c > d", "a < b and c > d"},
        // A tag hidden in an allowed tag's argument does not survive.
        {"<b<size=99>>big", ">big"},
        {"<>", "<>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RichTextUtils::RemoveUnsafeTags(c.input), c.expected) << c.input;
}

TEST_F(TextHelpers, CountsWithCommasAndAbbreviations)
{
    EXPECT_EQ(IntExtensions::WithCommas(1234567), "1,234,567");
    EXPECT_EQ(IntExtensions::WithCommas(int64_t{-9876543210}), "-9,876,543,210");
    // The largest unsigned 64-bit value, which would turn negative if it passed through a signed
    // type.
    EXPECT_EQ(IntExtensions::WithCommas(uint64_t{18446744073709551615ull}), "18,446,744,073,709,551,615");
    EXPECT_EQ(IntExtensions::WithCommas(999u), "999");

    struct Case
    {
        int value;
        const char* text;
    };
    // Below 10000 one decimal is kept and halves round up, so 1250 gives 1.3K and 9999 rounds to
    // 10K. From 10000 the thousands are whole and cut off, so 999999 gives 999K instead of
    // reaching 1000K. A zero decimal is dropped, and negative numbers are grouped but not
    // abbreviated.
    const Case cases[] = {
        {999, "999"},    {1000, "1K"},   {1234, "1.2K"},           {1250, "1.3K"},  {9999, "10K"},
        {10000, "10K"},  {12345, "12K"}, {999999, "999K"},         {1000000, "1M"}, {2500000, "2.5M"},
        {2000000, "2M"}, {-5, "-5"},     {-1234567, "-1,234,567"}, {0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(IntExtensions::Abbreviate(c.value), c.text) << c.value;

    CultureInfo::SetCurrent("de-DE");
    EXPECT_EQ(IntExtensions::Abbreviate(2500000), "2,5M");
    EXPECT_EQ(IntExtensions::WithCommas(1234567), "1.234.567");
    EXPECT_EQ(IntExtensions::Abbreviate(-1234567), "-1.234.567");
}

TEST_F(TextHelpers, ByteSizes)
{
    struct Case
    {
        uint64_t bytes;
        const char* text;
    };
    // Steps are 1024: 1126 / 1024 is about 1.0996, shown as 1.1KB. The 1.5GB entry multiplies by 3
    // before halving, so integer division loses nothing. The largest 64-bit value rounds up to
    // 16EB.
    const Case cases[] = {{0, "0B"},
                          {500, "500B"},
                          {1023, "1023B"},
                          {1024, "1KB"},
                          {1536, "1.5KB"},
                          {1126, "1.1KB"},
                          {1048576, "1MB"},
                          {1024ull * 1024 * 1024 * 3 / 2, "1.5GB"},
                          {1099511627776ull, "1TB"},
                          {1ull << 50, "1PB"},
                          {18446744073709551615ull, "16EB"}};
    for (const auto& c : cases)
        EXPECT_EQ(IntExtensions::ToSizeInBytes(c.bytes), c.text) << c.bytes;
    // The sign is dropped and the magnitude is formatted.
    EXPECT_EQ(IntExtensions::ToSizeInBytes(int64_t{-1536}), "1.5KB");
    // The magnitude is 2^63, which does not fit in int64_t, so plain negation would overflow. 2^63
    // / 2^60 gives 8EB.
    EXPECT_EQ(IntExtensions::ToSizeInBytes(INT64_MIN), "8EB");
    EXPECT_EQ(IntExtensions::ToSizeInBytes(INT32_MIN), "2GB");
    // One decimal, halves to even: 1.25 KB is 1.2KB, 1.75 KB is 1.8KB.
    EXPECT_EQ(IntExtensions::ToSizeInBytes(1280), "1.2KB");
    EXPECT_EQ(IntExtensions::ToSizeInBytes(1792), "1.8KB");
    CultureInfo::SetCurrent("fr-FR");
    EXPECT_EQ(IntExtensions::ToSizeInBytes(1536), "1,5KB");
}

TEST_F(DateHelpers, RangesAndFlooring)
{
    DateTime start(2024, 3, 1, 10, 0, 0, DateTimeKind::Utc);
    DateTime end(2024, 3, 1, 12, 0, 0, DateTimeKind::Utc);
    // The range is half-open: its start is inside and its end is not.
    EXPECT_TRUE(DateTimeExtensions::IsInRange(start, start, end));
    EXPECT_FALSE(DateTimeExtensions::IsInRange(end, start, end));
    // 11:30 in Berlin (UTC+1) is 10:30 UTC: inside. An unmarked time is local too.
    EXPECT_TRUE(
        DateTimeExtensions::IsInRange(DateTime(2024, 3, 1, 11, 30, 0, DateTimeKind::Local), start, end));
    // Read as Berlin time, 13:30 is 12:30 UTC and past the end, while 12:30 on the next line is
    // 11:30 UTC and inside.
    EXPECT_FALSE(DateTimeExtensions::IsInRange(DateTime(2024, 3, 1, 13, 30, 0), start, end));
    EXPECT_TRUE(DateTimeExtensions::IsInRange(DateTime(2024, 3, 1, 12, 30, 0), start, end));

    DateTime floored =
        DateTimeExtensions::FloorSeconds(DateTime(2024, 3, 1, 10, 5, 59, DateTimeKind::Utc).AddTicks(1234));
    // Both the 59 seconds and the extra 1234 ticks are cut off. The expected value has no kind,
    // matching the result, which does not keep the Utc mark.
    EXPECT_EQ(floored, DateTime(2024, 3, 1, 10, 5, 0));
    EXPECT_EQ(floored.Kind(), DateTimeKind::Unspecified);
    // The year is padded to four digits.
    EXPECT_EQ(DateTimeExtensions::ToDateString(DateTime(987, 6, 5)), "0987-06-05");
}

TEST_F(DateHelpers, RelativeTimesFollowTheClock)
{
    auto clock = std::make_shared<ManualClock>(
        std::chrono::system_clock::time_point{std::chrono::seconds{1767225600}});
    // Must be set before the helper runs, since the 90 seconds are counted from the current clock.
    Clock::Set(clock);
    DateTime soon = DateTimeExtensions::ToDateTimeRelative(90);
    EXPECT_EQ(soon.Kind(), DateTimeKind::Local);
    // 2026-01-01T00:00Z is 01:00 in Berlin; plus 90 s.
    EXPECT_EQ(soon, DateTime(2026, 1, 1, 1, 1, 30, DateTimeKind::Local));
}

TEST(RegexHelpers, MatchesGroupsAndReplacement)
{
    Regex digits(R"(id=(\d+))");
    auto hit = RegexExtensions::TryMatch(digits, "user id=42 here");
    EXPECT_TRUE(hit);
    // MatchStr holds the first capture group, not the whole match "id=42".
    EXPECT_EQ(hit.MatchStr, "42");
    EXPECT_FALSE(RegexExtensions::TryMatch(digits, "none"));
    EXPECT_EQ(RegexExtensions::TryMatch(digits, "none").MatchStr, "");
    auto noGroup = RegexExtensions::TryMatch(Regex("here"), "user here");
    EXPECT_TRUE(noGroup);
    // A pattern without groups also leaves MatchStr empty, so the hit itself must be tested to
    // tell a match from a miss.
    EXPECT_EQ(noGroup.MatchStr, "");

    // The lookahead requires a "!" after the word without taking it into the match, so "x" is
    // passed over. \p{L} also accepts the accented letter.
    Regex named(R"((?<word>\p{L}+)(?=!))");
    RegexMatch m = named.Match("x h\xc3\xa9llo!");
    EXPECT_EQ(m.Group("word").Value, "h\xc3\xa9llo");
    // x* matches the empty string at positions 0 to 3 of "abc", which gives four dashes.
    EXPECT_EQ(Regex("x*").Replace("abc", "-"), "-a-b-c-");
    // The groups are swapped and $$ yields a literal dollar sign, so "a1" becomes "1a$".
    EXPECT_EQ(Regex(R"((\w)(\d))").Replace("a1 b2", "$2$1$$"), "1a$ 2b$");
    // Bytes that are not valid UTF-8 give no match instead of an exception.
    EXPECT_FALSE(Regex("a").IsMatch(std::string_view("\xff\xfe")));
    EXPECT_THROW(Regex("(unclosed"), ArgumentException);
}

TEST(UriHelpers, AddQuery)
{
    struct Case
    {
        const char* uri;
        const char* expected;
    };
    // The separator depends on the URI: "&" after an existing query, "?" when there is none, and
    // nothing extra after a bare "?". The new part goes before the fragment, since text after "#"
    // is not part of the query.
    const Case cases[] = {{"https://a.example/p?a=1", "https://a.example/p?a=1&b=2"},
                          {"https://a.example/p", "https://a.example/p?b=2"},
                          {"https://a.example/p?", "https://a.example/p?b=2"},
                          {"https://a.example/p?a=1#top", "https://a.example/p?a=1&b=2#top"}};
    for (const auto& c : cases)
        EXPECT_EQ(UriExtensions::AddQuery(c.uri, "b=2"), c.expected) << c.uri;
}
