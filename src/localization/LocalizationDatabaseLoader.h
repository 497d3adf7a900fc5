#pragma once

#include "localization/ILocalizationSource.h"
#include "localization/LocalizationDatabase.h"

#include <memory>
#include <string>
#include <string_view>

namespace Zenvar::Localization
{

// Builds the localization database from its files, the form a translator's tool
// writes:
//
//  database.json  {"defaultLanguage": "en", "languages": ["de", "pt-BR"],
//                  "keys": ["navigation_back", ...],
//                  "styles": {"<key>": [[{"type": "bold"}], [{"type": "color", "value": "#FF0000FF"}]]}}
//  <code>.json    {"systemLanguage": "English", "rightToLeft": false,
//                  "texts": {"<key>": "text", "<key with plural forms>": ["form 0", "form 1"]}}
//
// A language's table is named "strings-<code>". Style types are size (value: the
// size), italic, bold, color (value: "#RRGGBB" or "#RRGGBBAA") and link (value: the
// target). Texts use the syntax of StringTableCompiler. Damaged or malformed files
// fail with an invalid-data error naming the file; a key of the key table that the
// default language lacks is logged.
class LocalizationDatabaseLoader
{
public:
    static std::shared_ptr<LocalizationDatabase> Load(ILocalizationSource& source);
    // The files of a folder (the shipped "resources/localization").
    static std::shared_ptr<LocalizationDatabase> LoadDirectory(const std::string& directory);

    // One language file's table.
    static std::shared_ptr<StringTable> ReadStringTable(std::string_view json, const std::string& code);
    // The "styles" object of the database file.
    static std::shared_ptr<StringStyles> ReadStyles(std::string_view json);
};

} // namespace Zenvar::Localization
