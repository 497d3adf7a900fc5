/*
 * Chooses which plural form of a text fits a number. A rule runs a count through a chain of tests
 * and returns a zero-based form index: the first match wins, and the last return takes whatever is
 * left. GetPluralRule finds the rule for a language code in the table that IsoLangToDelegate
 * builds and returns a plain function pointer, which the string table keeps and calls for plural
 * texts. Only the result of DualOneOther depends on the number of forms, so callers must check the
 * index against the forms they have.
 */
#include "localization/PluralRules.h"

#include "core/CoreExceptions.h"

#include <cmath>
#include <initializer_list>

namespace Zenvar::Localization
{

namespace
{

// The remainder with the sign of n, so a negative n fails every test that expects
// a positive remainder.
double Mod(double n, double k)
{
    return std::fmod(n, k);
}

bool IsInteger(double n)
{
    // Infinity equals its own truncation, so the finite test is what refuses it.
    return std::isfinite(n) && std::trunc(n) == n;
}

} // namespace

bool PluralRules::Between(double value, double min, double max)
{
    // The whole-number test keeps 2.5 out of a range of 2 to 4, so fractional counts fall through
    // to a rule's later tests.
    return IsInteger(value) && value >= min && value <= max;
}

int PluralRules::Singular(double, int)
{
    return 0;
}

// With three forms zero gets its own text, and with four so do negative numbers: -2, 0, 1 and 5
// then give 0, 1, 2 and 3. For the -1 of other form counts, FormatPlural stays on the entry's
// first text.
int PluralRules::DualOneOther(double n, int c)
{
    switch (c)
    {
    case 2:
        return n == 1 ? 0 : 1;
    case 3:
        return n == 0 ? 0 : n == 1 ? 1 : 2;
    case 4:
        return n < 0 ? 0 : n == 0 ? 1 : n == 1 ? 2 : 3;
    default:
        return -1;
    }
}

int PluralRules::DualWithZero(double n, int)
{
    return n == 0 || n == 1 ? 0 : 1;
}

int PluralRules::DualFromZeroToTwo(double n, int)
{
    return n == 0 || n == 1 ? 0 : 1;
}

int PluralRules::TripleOneTwoOther(double n, int)
{
    return n == 1 ? 0 : n == 2 ? 1 : 2;
}

// The last two digits keep the teens out of the last-digit tests: 21 gives 0 and 22 gives 1, but
// 11 and 12 give 2, as do 5 and 1.5.
int PluralRules::RussianSerboCroatian(double n, int)
{
    if (Mod(n, 10) == 1 && Mod(n, 100) != 11)
        return 0;
    if (Between(Mod(n, 10), 2, 4) && !Between(Mod(n, 100), 12, 14))
        return 1;
    return 2;
}

int PluralRules::Arabic(double n, int)
{
    if (n == 0)
        return 0;
    if (n == 1)
        return 1;
    if (n == 2)
        return 2;
    // From here the last two digits decide: 103 gives 3 and 111 gives 4, while 100, 101 and 102
    // match neither range and give 5.
    if (Between(Mod(n, 100), 3, 10))
        return 3;
    if (Between(Mod(n, 100), 11, 99))
        return 4;
    return 5;
}

int PluralRules::Breton(double n, int)
{
    if (n == 0)
        return 0;
    if (n == 1)
        return 1;
    if (n == 2)
        return 2;
    if (n == 3)
        return 3;
    if (n == 6)
        return 4;
    return 5;
}

int PluralRules::Welsh(double n, int c)
{
    return Breton(n, c);
}

// Compares the whole count, not its last digit: 3 gives 1, but 0, 1.5 and 23 give 2.
int PluralRules::Czech(double n, int)
{
    if (n == 1)
        return 0;
    if (Between(n, 2, 4))
        return 1;
    return 2;
}

int PluralRules::Slovak(double n, int c)
{
    return Czech(n, c);
}

int PluralRules::Manx(double n, int)
{
    return Between(Mod(n, 10), 1, 2) || Mod(n, 20) == 0 ? 0 : 1;
}

int PluralRules::Langi(double n, int)
{
    if (n == 0)
        return 0;
    // Fractions share the form of 1 here, so 0.5 and 1.5 both give 1.
    if (n > 0 && n < 2)
        return 1;
    return 2;
}

// Numbers ending in 11 to 19 fail both tests: 21 gives 0 and 22 gives 1, but 10, 11 and 12 give 2.
int PluralRules::Lithuanian(double n, int)
{
    if (Mod(n, 10) == 1 && !Between(Mod(n, 100), 11, 19))
        return 0;
    if (Between(Mod(n, 10), 2, 9) && !Between(Mod(n, 100), 11, 19))
        return 1;
    return 2;
}

int PluralRules::Latvian(double n, int)
{
    if (n == 0)
        return 0;
    if (Mod(n, 10) == 1 && Mod(n, 100) != 11)
        return 1;
    return 2;
}

int PluralRules::Macedonian(double n, int)
{
    return Mod(n, 10) == 1 && n != 11 ? 0 : 1;
}

int PluralRules::Moldavian(double n, int)
{
    if (n == 1)
        return 0;
    // The exact 1 has already left, so 101 lands here with 0 and 2 to 19, while 20 and 100 go on
    // to form 2.
    if (n == 0 || Between(Mod(n, 100), 1, 19))
        return 1;
    return 2;
}

int PluralRules::Romanian(double n, int c)
{
    return Moldavian(n, c);
}

int PluralRules::Maltese(double n, int)
{
    if (n == 1)
        return 0;
    if (n == 0 || Between(Mod(n, 100), 2, 10))
        return 1;
    if (Between(Mod(n, 100), 11, 19))
        return 2;
    return 3;
}

int PluralRules::Polish(double n, int)
{
    if (n == 1)
        return 0;
    if (Between(Mod(n, 10), 2, 4) && !Between(Mod(n, 100), 12, 14))
        return 1;
    // Collects the whole numbers left over, such as 0, 5, 12 and 21. What remains for form 3 is
    // fractions such as 1.5 and negative counts.
    if (Between(Mod(n, 10), 0, 1) || Between(Mod(n, 10), 5, 9) || Between(Mod(n, 100), 12, 14))
        return 2;
    return 3;
}

int PluralRules::Tachelhit(double n, int)
{
    if (n >= 0 && n <= 1)
        return 0;
    if (Between(n, 2, 10))
        return 1;
    return 2;
}

// The last two digits decide, so 1 and 101 give 0, 102 gives 1, 103 and 104 give 2, and 0, 5 and
// 11 give 3.
int PluralRules::Slovenian(double n, int)
{
    double r = Mod(n, 100);
    if (r == 1)
        return 0;
    if (r == 2)
        return 1;
    if (Between(r, 3, 4))
        return 2;
    return 3;
}

int PluralRules::CentralMoroccoTamazight(double n, int)
{
    return Between(n, 0, 1) || Between(n, 11, 99) ? 0 : 1;
}

const std::unordered_map<std::string, PluralRule>& PluralRules::IsoLangToDelegate()
{
    static const std::unordered_map<std::string, PluralRule> map = []
    {
        std::unordered_map<std::string, PluralRule> m;
        // emplace keeps the rule already stored for a code, so listing a code a second time
        // further down would have no effect.
        auto add = [&m](PluralRule rule, std::initializer_list<const char*> codes)
        {
            for (const char* code : codes)
                m.emplace(code, rule);
        };
        add(&Singular,
            {"az", "bm", "bo", "dz", "fa",   "hu",  "id",  "ig", "ii", "ja", "jv", "ka", "kde", "kea", "km",
             "kn", "ko", "ms", "my", "root", "sah", "ses", "sg", "th", "to", "vi", "wo", "yo",  "zh"});
        add(&DualOneOther,
            {"af",  "bem", "bg",  "bn", "brx", "ca",    "cgg",   "chr", "da",  "de",  "dv",  "ee",
             "el",  "en",  "eo",  "es", "et",  "eu",    "fi",    "fo",  "fur", "fy",  "gl",  "gsw",
             "gu",  "ha",  "haw", "he", "is",  "it",    "kk",    "kl",  "ku",  "lb",  "lg",  "lo",
             "mas", "ml",  "mn",  "mr", "nah", "nb",    "ne",    "nl",  "nn",  "no",  "nyn", "om",
             "or",  "pa",  "pap", "ps", "pt",  "pt-br", "pt-pt", "rm",  "saq", "so",  "sq",  "ssy",
             "sv",  "sw",  "syr", "ta", "te",  "tk",    "tr",    "ur",  "wae", "xog", "zu"});
        add(&DualWithZero, {"ak", "am", "bh", "fil", "guw", "hi", "ln", "mg", "nso", "ti", "tl", "wa"});
        add(&DualFromZeroToTwo, {"ff", "fr", "kab"});
        add(&TripleOneTwoOther, {"ga", "iu", "ksh", "kw", "se", "sma", "smi", "smj", "smn", "sms"});
        add(&RussianSerboCroatian, {"be", "bs", "hr", "ru", "sh", "sr", "uk"});
        add(&Arabic, {"ar"});
        add(&Breton, {"br"});
        add(&Czech, {"cs"});
        add(&Welsh, {"cy"});
        add(&Manx, {"gv"});
        add(&Langi, {"lag"});
        add(&Lithuanian, {"lt"});
        add(&Latvian, {"lv"});
        add(&Macedonian, {"mk"});
        add(&Moldavian, {"mo"});
        add(&Maltese, {"mt"});
        add(&Polish, {"pl"});
        add(&Romanian, {"ro"});
        add(&Tachelhit, {"shi"});
        add(&Slovak, {"sk"});
        add(&Slovenian, {"sl"});
        add(&CentralMoroccoTamazight, {"tzm"});
        return m;
    }();
    return map;
}

// The lookup is case-sensitive and the codes are in lower case, region codes such as pt-br
// included. Callers must lower-case the code first, as StringTable::CodeFromName does.
PluralRule PluralRules::GetPluralRule(std::string_view twoLetterIsoLanguageName)
{
    const auto& map = IsoLangToDelegate();
    auto it = map.find(std::string(twoLetterIsoLanguageName));
    if (it == map.end())
        throw ArgumentException(
            WithParameter("IsoLangToDelegate not found for " + std::string(twoLetterIsoLanguageName),
                          "twoLetterIsoLanguageName"));
    return it->second;
}

} // namespace Zenvar::Localization
