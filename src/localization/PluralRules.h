#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace Zenvar::Localization
{

// The index of the plural form for a count, given the number of forms the text has;
// -1 when the rule has no answer for that many forms.
using PluralRule = int (*)(double value, int pluralCount);

// The plural rules by language code. These are the client's own table: they follow
// the Unicode plural rules in spirit but differ from them in several languages
// (fractions, French, Macedonian, ...), and texts are written against this table.
class PluralRules
{
public:
    // Code to rule, filled once on first use (149 codes).
    static const std::unordered_map<std::string, PluralRule>& IsoLangToDelegate();
    // An unknown code fails with an argument error naming `twoLetterIsoLanguageName`.
    static PluralRule GetPluralRule(std::string_view twoLetterIsoLanguageName);

    // True when `value` is a whole number and min <= value <= max.
    static bool Between(double value, double min, double max);

    static int Singular(double n, int c);
    static int DualOneOther(double n, int c);
    static int DualWithZero(double n, int c);
    static int DualFromZeroToTwo(double n, int c);
    static int TripleOneTwoOther(double n, int c);
    static int RussianSerboCroatian(double n, int c);
    static int Arabic(double n, int c);
    static int Breton(double n, int c);
    static int Czech(double n, int c);
    static int Welsh(double n, int c);
    static int Manx(double n, int c);
    static int Langi(double n, int c);
    static int Lithuanian(double n, int c);
    static int Latvian(double n, int c);
    static int Macedonian(double n, int c);
    static int Moldavian(double n, int c);
    static int Maltese(double n, int c);
    static int Polish(double n, int c);
    static int Romanian(double n, int c);
    static int Tachelhit(double n, int c);
    static int Slovak(double n, int c);
    static int Slovenian(double n, int c);
    static int CentralMoroccoTamazight(double n, int c);
};

} // namespace Zenvar::Localization
