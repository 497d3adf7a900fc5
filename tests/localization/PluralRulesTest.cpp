/*
 * Checks the lookup from a language code to its plural rule and the form index that rule returns
 * for a number. A parameterised suite runs one row per test: it fetches the rule by code, calls it
 * with the value and the number of forms, and compares the index. The remaining tests cover the
 * size of the table, the failure for unknown codes and the range helper. No state is shared
 * between tests.
 */
#include "localization/PluralRules.h"

#include "core/CoreExceptions.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Localization;

namespace
{

// One row of the table: the rule for the code is called with the value and the number of forms and
// must return the expected index.
struct PluralCase
{
    const char* code;
    // The number of forms the text offers. It changes the answer for English: 1 gives index 0 with
    // two forms, 1 with three and 2 with four.
    int forms;
    double value;
    // Zero-based index into the forms, or -1 when the rule has no answer for that number of forms,
    // as English has for one or five. Code that uses the index must handle -1 before it reads a
    // list.
    int expected;
};

// GoogleTest finds this operator through the namespace of PluralCase and prints the row in
// readable form when a case fails. Without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& os, const PluralCase& c)
{
    return os << c.code << " " << c.value << " of " << c.forms << " forms -> " << c.expected;
}

class PluralRuleForms : public ::testing::TestWithParam<PluralCase>
{
};

TEST_P(PluralRuleForms, PicksTheFormOfTheTable)
{
    const PluralCase& c = GetParam();
    // The lookup returns a callable, which is run at once. For Russian with three forms, 21 gives
    // 0 because it ends in 1, 22 gives 1, and 111 gives 2 because endings from 11 to 14 are taken
    // out first. Fractions and negative numbers there also land on the last form.
    EXPECT_EQ(PluralRules::GetPluralRule(c.code)(c.value, c.forms), c.expected);
}

// The client's own table, including the places where it departs from the Unicode
// rules (fractions in French and Filipino, Macedonian 11, Manx, negative Polish).
INSTANTIATE_TEST_SUITE_P(
    Table, PluralRuleForms,
    ::testing::Values(
        // Singular
        PluralCase{"ja", 2, 1, 0}, PluralCase{"zh", 3, 5, 0}, PluralCase{"root", 1, 0, 0},
        // DualOneOther looks at the number of forms
        PluralCase{"en", 2, 1, 0}, PluralCase{"en", 2, 5, 1}, PluralCase{"en", 2, 0, 1},
        PluralCase{"en", 2, 1.5, 1}, PluralCase{"en", 3, 0, 0}, PluralCase{"en", 3, 1, 1},
        PluralCase{"en", 3, 2, 2}, PluralCase{"en", 4, -3, 0}, PluralCase{"en", 4, 0, 1},
        PluralCase{"en", 4, 1, 2}, PluralCase{"en", 4, 7, 3}, PluralCase{"en", 5, 1, -1},
        PluralCase{"en", 1, 1, -1}, PluralCase{"pt-br", 2, 1, 0}, PluralCase{"de", 2, 2, 1},
        // DualWithZero and DualFromZeroToTwo: 0 and 1 only, never a fraction
        PluralCase{"fil", 2, 0, 0}, PluralCase{"hi", 2, 1, 0}, PluralCase{"hi", 2, 1.5, 1},
        PluralCase{"fr", 2, 0, 0}, PluralCase{"fr", 2, 1, 0}, PluralCase{"fr", 2, 1.5, 1},
        PluralCase{"fr", 2, 2, 1},
        // TripleOneTwoOther
        PluralCase{"ga", 3, 1, 0}, PluralCase{"ga", 3, 2, 1}, PluralCase{"ga", 3, 0, 2},
        PluralCase{"se", 3, 3, 2},
        // Russian, Serbo-Croatian
        PluralCase{"ru", 3, 1, 0}, PluralCase{"ru", 3, 21, 0}, PluralCase{"ru", 3, 101, 0},
        PluralCase{"ru", 3, 2, 1}, PluralCase{"ru", 3, 4, 1}, PluralCase{"ru", 3, 22, 1},
        PluralCase{"ru", 3, 24, 1}, PluralCase{"ru", 3, 0, 2}, PluralCase{"ru", 3, 5, 2},
        PluralCase{"ru", 3, 11, 2}, PluralCase{"ru", 3, 12, 2}, PluralCase{"ru", 3, 20, 2},
        PluralCase{"ru", 3, 111, 2}, PluralCase{"ru", 3, 114, 2}, PluralCase{"ru", 3, 1.5, 2},
        PluralCase{"ru", 3, -1, 2}, PluralCase{"uk", 3, 31, 0}, PluralCase{"hr", 3, 23, 1},
        // Arabic
        PluralCase{"ar", 6, 0, 0}, PluralCase{"ar", 6, 1, 1}, PluralCase{"ar", 6, 2, 2},
        PluralCase{"ar", 6, 3, 3}, PluralCase{"ar", 6, 110, 3}, PluralCase{"ar", 6, 11, 4},
        PluralCase{"ar", 6, 199, 4}, PluralCase{"ar", 6, 100, 5}, PluralCase{"ar", 6, 2.5, 5},
        // Breton and Welsh
        PluralCase{"br", 6, 3, 3}, PluralCase{"br", 6, 6, 4}, PluralCase{"cy", 6, 7, 5},
        PluralCase{"cy", 6, 0, 0},
        // Czech and Slovak
        PluralCase{"cs", 3, 1, 0}, PluralCase{"cs", 3, 3, 1}, PluralCase{"sk", 3, 5, 2},
        PluralCase{"sk", 3, 2.5, 2},
        // Manx
        PluralCase{"gv", 2, 1, 0}, PluralCase{"gv", 2, 12, 0}, PluralCase{"gv", 2, 40, 0},
        PluralCase{"gv", 2, 0, 0}, PluralCase{"gv", 2, 3, 1},
        // Langi
        PluralCase{"lag", 3, 0, 0}, PluralCase{"lag", 3, 0.5, 1}, PluralCase{"lag", 3, 1.5, 1},
        PluralCase{"lag", 3, 2, 2},
        // Lithuanian
        PluralCase{"lt", 3, 1, 0}, PluralCase{"lt", 3, 21, 0}, PluralCase{"lt", 3, 11, 2},
        PluralCase{"lt", 3, 9, 1}, PluralCase{"lt", 3, 19, 2}, PluralCase{"lt", 3, 10, 2},
        // Latvian
        PluralCase{"lv", 3, 0, 0}, PluralCase{"lv", 3, 1, 1}, PluralCase{"lv", 3, 11, 2},
        PluralCase{"lv", 3, 21, 1},
        // Macedonian: 11 is the only exception, so 111 is form 0
        PluralCase{"mk", 2, 1, 0}, PluralCase{"mk", 2, 11, 1}, PluralCase{"mk", 2, 111, 0},
        PluralCase{"mk", 2, 2, 1},
        // Moldavian and Romanian
        PluralCase{"ro", 3, 1, 0}, PluralCase{"ro", 3, 0, 1}, PluralCase{"ro", 3, 119, 1},
        PluralCase{"mo", 3, 20, 2},
        // Maltese
        PluralCase{"mt", 4, 1, 0}, PluralCase{"mt", 4, 0, 1}, PluralCase{"mt", 4, 102, 1},
        PluralCase{"mt", 4, 15, 2}, PluralCase{"mt", 4, 20, 3},
        // Polish
        PluralCase{"pl", 4, 1, 0}, PluralCase{"pl", 4, 22, 1}, PluralCase{"pl", 4, 12, 2},
        PluralCase{"pl", 4, 5, 2}, PluralCase{"pl", 4, 11, 2}, PluralCase{"pl", 4, 0, 2},
        PluralCase{"pl", 4, 1.5, 3}, PluralCase{"pl", 4, -5, 3},
        // Tachelhit
        PluralCase{"shi", 3, 0.5, 0}, PluralCase{"shi", 3, 10, 1}, PluralCase{"shi", 3, 2.5, 2},
        PluralCase{"shi", 3, 11, 2},
        // Slovenian
        PluralCase{"sl", 4, 101, 0}, PluralCase{"sl", 4, 2, 1}, PluralCase{"sl", 4, 204, 2},
        PluralCase{"sl", 4, 5, 3},
        // Central Morocco Tamazight
        PluralCase{"tzm", 2, 0, 0}, PluralCase{"tzm", 2, 1, 0}, PluralCase{"tzm", 2, 99, 0},
        PluralCase{"tzm", 2, 2, 1}, PluralCase{"tzm", 2, 100, 1}));

TEST(PluralRules, TheTableHoldsItsCodesAndNoOthers)
{
    // Pins the size of the table, so adding or removing a code has to be matched here.
    EXPECT_EQ(PluralRules::IsoLangToDelegate().size(), 149u);
    // Keys may be longer than two letters, and the lookup compares them exactly: "pt-br" is found,
    // while "pt-BR" and "EN" are refused. A caller must therefore lower-case a code first, as
    // StringTable::CodeFromName does. The empty code is refused in the same way and does not fall
    // back to a default rule.
    for (const char* code : {"en", "pt-br", "pt-pt", "root", "kde", "ssy", "tzm"})
        EXPECT_NO_THROW(PluralRules::GetPluralRule(code)) << code;
    // Codes of the Unicode rules that the table does not carry.
    for (const char* code : {"pt-BR", "yue", "", "EN"})
        EXPECT_THROW(PluralRules::GetPluralRule(code), ArgumentException) << code;
}

TEST(PluralRules, AnUnknownCodeNamesTheCodeAndTheParameter)
{
    try
    {
        PluralRules::GetPluralRule("xx");
        // Reached only when the lookup did not throw. Without it the test would pass although no
        // failure was raised.
        FAIL() << "no failure";
    }
    catch (const ArgumentException& e)
    {
        // The full message is compared, including the parameter name at its end. The StringTable
        // tests expect the same text from a table with an unknown code, so a change of wording
        // touches both.
        EXPECT_STREQ(e.what(), "IsoLangToDelegate not found for xx (Parameter 'twoLetterIsoLanguageName')");
    }
}

TEST(PluralRules, BetweenNeedsAWholeNumberInTheRange)
{
    // Both ends belong to the range, so 2 and 4 pass for 2 to 4. A fraction fails even when it
    // lies between the ends, as 3.5 does. Negative ranges work too, with the lower bound given
    // first.
    EXPECT_TRUE(PluralRules::Between(2, 2, 4));
    EXPECT_TRUE(PluralRules::Between(4, 2, 4));
    EXPECT_FALSE(PluralRules::Between(3.5, 2, 4));
    EXPECT_FALSE(PluralRules::Between(5, 2, 4));
    EXPECT_TRUE(PluralRules::Between(-3, -4, -2));
}

} // namespace
