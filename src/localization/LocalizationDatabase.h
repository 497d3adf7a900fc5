#pragma once

#include "localization/Language.h"
#include "localization/LocalizedString.h"
#include "localization/LocalizedValue.h"
#include "localization/StringIndex.h"
#include "localization/StringStyles.h"
#include "localization/StringTable.h"
#include "localization/SystemLanguage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zenvar::Localization
{

// The key table, the string table of the default language, the other languages'
// tables in their configured order and the style table. Loading resolves every key
// once for the chosen language (falling back to the default language's entry), so
// that formatting a text is an array access.
//
// Main thread only. Load and Unload belong to the localization module; everything
// else is meant for the time between them.
class LocalizationDatabase
{
public:
    // Where a key's text is taken from, resolved once per load.
    struct JumpTableEntry
    {
        const StringTable* Table = nullptr;
        StringTable::Entry Entry;
        int32_t StyleIndex = -1;
        // False when neither the current nor the default language has the key.
        bool Found = false;
    };

    // The default table is required (an argument error without it).
    LocalizationDatabase(std::shared_ptr<StringIndex> index, std::shared_ptr<StringTable> defaultStrings,
                         std::vector<std::shared_ptr<StringTable>> strings,
                         std::shared_ptr<StringStyles> styles);

    const std::shared_ptr<StringIndex>& Index() const { return _index; }
    const std::shared_ptr<StringStyles>& Styles() const { return _styles; }
    // The current language; null while not loaded.
    const std::shared_ptr<Localization::Language>& Language() const { return _language; }
    // The current language's culture; nothing while not loaded.
    std::optional<Localization::Culture> Culture() const;
    // The default first, then one per other table in order; empty while not loaded.
    const std::vector<std::shared_ptr<Localization::Language>>& Languages() const { return _languages; }
    bool IsLoaded() const { return _loaded; }

    // Made on first use and kept until Unload.
    const std::shared_ptr<Localization::Language>& DefaultLanguage();
    // The first other table that serves the device's language (DeviceLocale), else
    // the default language; made on first use and kept until Unload.
    const std::shared_ptr<Localization::Language>& SystemLanguage();

    // The first language whose code equals the lower-cased argument, else the default one.
    std::shared_ptr<Localization::Language> FindLanguage(std::string_view languageCode) const;

    // Builds the run-time state for a language code; an unknown code loads the default
    // language. Does nothing without a key table.
    void Load(std::string_view language);
    void Unload();

    std::string Format(LocalizedString lstr, const LocalizedValue& param1, const LocalizedValue& param2,
                       const LocalizedValue& param3, const LocalizedValue& param4,
                       const LocalizedValue& param5) const;
    std::string FormatPlural(LocalizedString lstr, double count, const LocalizedValue& param2,
                             const LocalizedValue& param3, const LocalizedValue& param4,
                             const LocalizedValue& param5) const;

    // The key's LocalizedString. A key the key table lacks gives None, or with `add`
    // a new run-time index whose text is the placeholder "_KEY_" (the result is then
    // still false; a later lookup of the same key finds it and gives true).
    bool TryGetString(std::string_view key, LocalizedString& result, bool add);

    const std::vector<JumpTableEntry>& JumpTable() const { return _jump; }

private:
    // Index past the jump table: a run-time key's placeholder, or nothing.
    const std::string* RunTimeValue(int32_t index) const;

    std::shared_ptr<StringIndex> _index;
    std::shared_ptr<StringTable> _defaultStrings;
    std::vector<std::shared_ptr<StringTable>> _strings;
    std::shared_ptr<StringStyles> _styles;

    std::unordered_map<std::string, int32_t> _indexByKey;
    std::vector<JumpTableEntry> _jump;
    bool _loaded = false;
    std::shared_ptr<Localization::Language> _defaultLanguage;
    std::shared_ptr<Localization::Language> _systemLanguage;
    std::shared_ptr<Localization::Language> _language;
    std::vector<std::shared_ptr<Localization::Language>> _languages;
    std::vector<std::string> _runTimeValues;
};

} // namespace Zenvar::Localization
