/*
 * Translates culture codes to language values, and language values to names and back, by scanning
 * two constant tables from the front. FromCulture settles Chinese by script and region before it
 * looks at the code table. Name and Parse read the same name table in opposite directions, so a
 * name given by one is accepted by the other. Nothing here changes at run time, so calls need no
 * order.
 */
#include "localization/SystemLanguage.h"

#include <array>
#include <utility>

namespace Zenvar::Localization
{

namespace
{

using L = SystemLanguage;

// The size must equal the number of rows: extra rows do not compile, but missing ones would leave
// Afrikaans paired with an empty name, which Parse would then match.
constexpr std::array<std::pair<L, std::string_view>, 44> s_names{{
    {L::Afrikaans, "Afrikaans"},
    {L::Arabic, "Arabic"},
    {L::Basque, "Basque"},
    {L::Belarusian, "Belarusian"},
    {L::Bulgarian, "Bulgarian"},
    {L::Catalan, "Catalan"},
    {L::Chinese, "Chinese"},
    {L::Czech, "Czech"},
    {L::Danish, "Danish"},
    {L::Dutch, "Dutch"},
    {L::English, "English"},
    {L::Estonian, "Estonian"},
    {L::Faroese, "Faroese"},
    {L::Finnish, "Finnish"},
    {L::French, "French"},
    {L::German, "German"},
    {L::Greek, "Greek"},
    {L::Hebrew, "Hebrew"},
    {L::Hungarian, "Hungarian"},
    {L::Icelandic, "Icelandic"},
    {L::Indonesian, "Indonesian"},
    {L::Italian, "Italian"},
    {L::Japanese, "Japanese"},
    {L::Korean, "Korean"},
    {L::Latvian, "Latvian"},
    {L::Lithuanian, "Lithuanian"},
    {L::Norwegian, "Norwegian"},
    {L::Polish, "Polish"},
    {L::Portuguese, "Portuguese"},
    {L::Romanian, "Romanian"},
    {L::Russian, "Russian"},
    {L::SerboCroatian, "SerboCroatian"},
    {L::Slovak, "Slovak"},
    {L::Slovenian, "Slovenian"},
    {L::Spanish, "Spanish"},
    {L::Swedish, "Swedish"},
    {L::Thai, "Thai"},
    {L::Turkish, "Turkish"},
    {L::Ukrainian, "Ukrainian"},
    {L::Vietnamese, "Vietnamese"},
    {L::ChineseSimplified, "ChineseSimplified"},
    {L::ChineseTraditional, "ChineseTraditional"},
    {L::Hindi, "Hindi"},
    {L::Unknown, "Unknown"},
}};

// Several codes may share a language, as "nb", "nn" and "no" do, so a value does not lead back to
// a single code. Codes match exactly and in lower case; "EN" finds nothing. "zh" has no row
// because it is decided before the scan.
constexpr std::array<std::pair<std::string_view, L>, 45> s_byCode{{
    {"af", L::Afrikaans},  {"ar", L::Arabic},     {"eu", L::Basque},        {"be", L::Belarusian},
    {"bg", L::Bulgarian},  {"ca", L::Catalan},    {"cs", L::Czech},         {"da", L::Danish},
    {"nl", L::Dutch},      {"en", L::English},    {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},    {"fr", L::French},     {"de", L::German},        {"el", L::Greek},
    {"he", L::Hebrew},     {"iw", L::Hebrew},     {"hu", L::Hungarian},     {"is", L::Icelandic},
    {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},       {"ja", L::Japanese},
    {"ko", L::Korean},     {"lv", L::Latvian},    {"lt", L::Lithuanian},    {"nb", L::Norwegian},
    {"nn", L::Norwegian},  {"no", L::Norwegian},  {"pl", L::Polish},        {"pt", L::Portuguese},
    {"ro", L::Romanian},   {"ru", L::Russian},    {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian},
    {"sk", L::Slovak},     {"sl", L::Slovenian},  {"es", L::Spanish},       {"sv", L::Swedish},
    {"th", L::Thai},       {"tr", L::Turkish},    {"uk", L::Ukrainian},     {"vi", L::Vietnamese},
    {"hi", L::Hindi},
}};

} // namespace

SystemLanguage SystemLanguages::FromCulture(std::string_view language, std::string_view script,
                                            std::string_view region)
{
    if (language == "zh")
    {
        // A given script outranks the region: "Hans" with "TW" is simplified, while "TW" without a
        // script is traditional. Bare "zh" becomes simplified, and the plain Chinese value is
        // never returned here.
        bool traditional =
            script == "Hant" || (script.empty() && (region == "TW" || region == "HK" || region == "MO"));
        return traditional ? L::ChineseTraditional : L::ChineseSimplified;
    }
    for (const auto& [code, value] : s_byCode)
    {
        if (code == language)
            return value;
    }
    return L::Unknown;
}

// The view refers to a string literal, so it stays valid for the whole run. The fallback serves
// only numbers cast to the enum that match no enumerator.
std::string_view SystemLanguages::Name(SystemLanguage language)
{
    for (const auto& [value, name] : s_names)
    {
        if (value == language)
            return name;
    }
    return "Unknown";
}

// The match is exact and case-sensitive. "Unknown" is itself a valid name and yields a value,
// which keeps it distinct from the empty result for unrecognised text.
std::optional<SystemLanguage> SystemLanguages::Parse(std::string_view name)
{
    for (const auto& [value, text] : s_names)
    {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

} // namespace Zenvar::Localization
