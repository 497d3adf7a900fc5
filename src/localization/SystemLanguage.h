#pragma once

#include <optional>
#include <string_view>

namespace Zenvar::Localization
{

// The device languages as the engine names them. A string table says which one it
// serves; the device's own comes from its culture.
enum class SystemLanguage
{
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

struct SystemLanguages
{
    // The device language of a culture: by its language code, Chinese split by
    // script or region (Hant, TW, HK, MO are traditional). Unknown for anything else.
    static SystemLanguage FromCulture(std::string_view twoLetterLanguage, std::string_view script,
                                      std::string_view region);
    static std::string_view Name(SystemLanguage language);
    static std::optional<SystemLanguage> Parse(std::string_view name);
};

} // namespace Zenvar::Localization
