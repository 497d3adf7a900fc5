/*
 * Checks how translated texts are compiled into a StringTable and rendered from it. The compiler
 * takes source texts through Add and AddPlural, and Build produces the table. A table is made of
 * linked arrays: an entry points to a range, a range covers a run of parts, and a part names a
 * constant or a parameter slot. Some tests call StringTable::Create directly to build shapes that
 * reach the edge cases of this layout.
 */
#include "LocalizationTestSupport.h"
#include "localization/StringTableCompiler.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Localization;
using namespace Zenvar::Localization::Testing;
using PartType = StringTable::PartType;

namespace
{

// Stands in for the parameters that a call to Render leaves out.
const LocalizedValue& N = LocalizedValue::None();

// The key must exist, because the lookup result is dereferenced without a check. The text is
// copied into a string, so the caller does not depend on the storage of the table.
std::string Render(const StringTable& table, const std::string& key, const LocalizedValue& p1 = N,
                   const LocalizedValue& p2 = N, const LocalizedValue& p3 = N, const LocalizedValue& p4 = N,
                   const LocalizedValue& p5 = N)
{
    return std::string(table.Format(*table.TryGetEntry(key), LocalizedStyle{}, p1, p2, p3, p4, p5));
}

struct SourceCase
{
    const char* source;
    const char* expected;
};

class SourceTexts : public ::testing::TestWithParam<SourceCase>
{
};

// The source syntax of a translator's file, rendered with the parameters A to E.
TEST_P(SourceTexts, CompileAndRender)
{
    StringTableCompiler compiler("en.json");
    compiler.Add("k", GetParam().source);
    auto table = compiler.Build("strings-en", SystemLanguage::English, false);
    // The letters A to E fill {0} to {4} in that order.
    EXPECT_EQ(Render(*table, "k", "A", "B", "C", "D", "E"), GetParam().expected);
}

// Only the opening brace is escaped by doubling: "{{0}}" gives "{0}}", with both closing braces
// kept. Tags made of a number alone are removed when the key has no style, while "<b>", "<12x>"
// and loose angle brackets stay as text.
INSTANTIATE_TEST_SUITE_P(Table, SourceTexts,
                         ::testing::Values(SourceCase{"plain text", "plain text"}, SourceCase{"", ""},
                                           SourceCase{"{0}", "A"}, SourceCase{"{4}{3}{2}{1}{0}", "EDCBA"},
                                           SourceCase{"{1} and {1}", "B and B"},
                                           SourceCase{"x {0} y {1} z", "x A y B z"},
                                           SourceCase{"{{0}} is literal", "{0}} is literal"},
                                           SourceCase{"a } b", "a } b"},
                                           SourceCase{"<b>rich</b> stays", "<b>rich</b> stays"},
                                           SourceCase{"<1>no style table</1>", "no style table"},
                                           SourceCase{"1 < 2 > 0", "1 < 2 > 0"}, SourceCase{"<12x>", "<12x>"},
                                           SourceCase{"ünï {0} çødé", "ünï A çødé"}));

TEST(StringTableCompiler, RejectsParametersThatNoRenderingCanFill)
{
    // There are five parameters, so {5} is the first number out of range. The error comes from
    // Add, before a table is built, and each text gets a fresh compiler so that one failure cannot
    // affect the next.
    for (const char* bad : {"{5}", "{x}", "tail {", "{0", "{-1}", "{10}"})
    {
        StringTableCompiler compiler("en.json");
        EXPECT_THROW(compiler.Add("k", bad), FormatException) << bad;
    }
}

TEST(StringTable, AOneConstantTextIsTheStoredStringItself)
{
    auto table = StringTable::Create("strings-en", SystemLanguage::English, {"Hello", "unused"},
                                     {{PartType::Constant, 0}}, {{0, 1}, {1, 0}},
                                     {{"hello", 0, 0}, {"nothing", 1, 0}}, false);
    // The second range has a count of zero and starts just past the single part. That is allowed,
    // and it renders as empty text.
    std::string_view text = table->Format(table->Strings()[0], LocalizedStyle{}, N, N, N, N, N);
    // Comparing addresses proves that a text of one constant is returned as a view into the table
    // without a copy. Such a view is valid only as long as the table.
    EXPECT_EQ(text.data(), table->Constants()[0].data());
    EXPECT_EQ(Render(*table, "nothing"), "");
}

TEST(StringTable, AOnePartTextIsReadAsItsConstantWhateverItsType)
{
    // The import step writes a lone parameter with an empty constant beside it; a
    // one-part range is never a parameter slot.
    auto table = StringTable::Create("strings-en", SystemLanguage::English, {"c0", "c1"},
                                     {{PartType::Param, 1}}, {{0, 1}}, {{"k", 0, 0}}, false);
    // The part says parameter 1, but the number is used as a constant index, so "c1" comes out and
    // the passed value is ignored.
    EXPECT_EQ(Render(*table, "k", "param"), "c1");

    StringTableCompiler compiler("en.json");
    compiler.Add("lone", "{0}");
    auto compiled = compiler.Build("strings-en", SystemLanguage::English, false);
    // The empty constant makes the count two, which sends the text through the general path where
    // the parameter is filled.
    EXPECT_EQ(compiled->Strings()[0].Count, 2);
    EXPECT_EQ(Render(*compiled, "lone", "param"), "param");
}

TEST(StringTable, AParameterSlotOutsideOneToFiveIsNotSupported)
{
    // Slots in the table count from one, while the placeholders in source texts count from zero.
    // Creation accepts a bad slot, and the error appears only when the text is rendered. The
    // constant in front is needed: with one part the slot would be read as a constant index.
    for (int32_t slot : {0, 6, -1})
    {
        auto table = StringTable::Create("strings-en", SystemLanguage::English, {"x"},
                                         {{PartType::Constant, 0}, {PartType::Param, slot}}, {{0, 2}},
                                         {{"k", 0, 0}}, false);
        EXPECT_THROW(Render(*table, "k", "A"), NotSupportedException) << slot;
    }
}

TEST(StringTable, PositionsOutsideTheArraysAreRefusedWhenTheTableIsMade)
{
    using Parts = std::vector<StringTable::Part>;
    using Ranges = std::vector<StringTable::Range>;
    using Entries = std::vector<StringTable::Entry>;
    struct Case
    {
        const char* what;
        Parts parts;
        Ranges ranges;
        Entries entries;
    };
    // Each range is a start and a count, and each entry is a key, its first range and its number
    // of plural forms. With one range, an entry that starts at 0 and claims two forms would read
    // range 1, which does not exist. These faults are caught at creation, so rendering can follow
    // the indexes.
    const Case cases[] = {
        {"range past the parts", {{PartType::Constant, 0}}, {{0, 2}}, {{"k", 0, 0}}},
        {"negative range", {{PartType::Constant, 0}}, {{-1, 1}}, {{"k", 0, 0}}},
        {"constant past the constants",
         {{PartType::Constant, 3}, {PartType::Param, 1}},
         {{0, 2}},
         {{"k", 0, 0}}},
        {"entry past the ranges", {{PartType::Constant, 0}}, {{0, 1}}, {{"k", 1, 0}}},
        {"plural forms past the ranges", {{PartType::Constant, 0}}, {{0, 1}}, {{"k", 0, 2}}},
        {"negative plural count", {{PartType::Constant, 0}}, {{0, 1}}, {{"k", 0, -1}}},
    };
    for (const Case& c : cases)
    {
        EXPECT_THROW(StringTable::Create("strings-en", SystemLanguage::English, {"x"}, c.parts, c.ranges,
                                         c.entries, false),
                     ArgumentOutOfRangeException)
            << c.what;
    }
}

TEST(StringTable, EnablingTakesThePluralRuleOfTheCodeInTheName)
{
    struct Case
    {
        const char* name;
        const char* code;
    };
    // The code is what follows the first hyphen, in lower case, or the whole name when there is
    // none. The last row shows that later hyphens stay: "a-b-c-sr" gives "b-c-sr".
    for (const Case& c : {Case{"strings-pt-BR", "pt-br"}, Case{"Strings-RU", "ru"}, Case{"en", "en"},
                          Case{"a-b-c-sr", "b-c-sr"}})
        EXPECT_EQ(StringTable::CodeFromName(c.name), c.code) << c.name;

    auto table = StringTable::Create("strings-ru", SystemLanguage::Russian, {}, {}, {}, {}, false);
    // The rule is resolved during creation from the name alone; the arrays here are empty.
    EXPECT_EQ(table->PluralDelegate(), &PluralRules::RussianSerboCroatian);
    try
    {
        // An unknown code fails the creation itself, so no table can exist without a plural rule.
        StringTable::Create("strings-xx", SystemLanguage::Unknown, {}, {}, {}, {}, false);
        FAIL() << "no failure";
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "IsoLangToDelegate not found for xx (Parameter 'twoLetterIsoLanguageName')");
    }
}

TEST(StringTable, TryGetEntryFindsTheLastEntryOfADuplicateKey)
{
    auto table = StringTable::Create("strings-en", SystemLanguage::English, {"first", "second"},
                                     {{PartType::Constant, 0}, {PartType::Constant, 1}}, {{0, 1}, {1, 1}},
                                     {{"k", 0, 0}, {"k", 1, 0}}, false);
    // Duplicate keys are accepted at creation and the later entry wins. A missing key gives an
    // empty result, not an exception.
    EXPECT_EQ(Render(*table, "k"), "second");
    EXPECT_FALSE(table->TryGetEntry("missing").has_value());
}

class PluralRendering : public ::testing::Test
{
protected:
    // Counts are written with the culture's grouping, so "1,234" needs a fixed culture.
    PinnedCulture culture{"en-US"};
};

TEST_F(PluralRendering, TheRuleChoosesTheFormAndTheCountIsParameterOne)
{
    StringTableCompiler compiler("en.json");
    compiler.AddPlural("apples", {"{0} apple for {1}", "{0} apples for {1}"});
    compiler.AddPlural("three", {"zero {0}", "one {0}", "other {0}"});
    // English has no answer for five forms and returns -1; rendering then uses the first form,
    // which is why both counts give "f0".
    compiler.AddPlural("five", {"f0", "f1", "f2", "f3", "f4"});
    compiler.Add("plain", "count {0}");
    auto table = compiler.Build("strings-en", SystemLanguage::English, false);
    // The number goes to {0} and "Bo" moves to {1}, so the other parameters of a plural text start
    // one place later.
    auto plural = [&](const std::string& key, double n) {
        return std::string(table->FormatPlural(*table->TryGetEntry(key), LocalizedStyle{}, n, "Bo", N, N, N));
    };
    struct Case
    {
        const char* key;
        double count;
        const char* expected;
    };
    // With three forms, English maps 0, 1 and 2 to the first, second and third. The count 1.5
    // selects the plural form and is written without decimals, so it reads "2 apples". A text
    // without plural forms is accepted as well and just receives the count.
    for (const Case& c : {Case{"apples", 1, "1 apple for Bo"}, Case{"apples", 5, "5 apples for Bo"},
                          Case{"apples", 1234, "1,234 apples for Bo"}, Case{"apples", 0, "0 apples for Bo"},
                          Case{"apples", 1.5, "2 apples for Bo"}, Case{"three", 0, "zero 0"},
                          Case{"three", 1, "one 1"}, Case{"three", 2, "other 2"}, Case{"five", 1, "f0"},
                          Case{"five", 3, "f0"}, Case{"plain", 7, "count 7"}})
        EXPECT_EQ(plural(c.key, c.count), c.expected) << c.key << " " << c.count;

    try
    {
        // The reverse is refused: an entry with plural forms cannot be rendered without a count to
        // choose one.
        Render(*table, "apples");
        FAIL() << "no failure";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "FormatPlural should be used for localized strings with plurals");
    }
}

} // namespace
