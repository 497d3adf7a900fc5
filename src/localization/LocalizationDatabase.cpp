/*
 * Holds the string tables of all languages and turns string numbers into text for the chosen one.
 * Load picks the language and resolves every indexed key once into a jump table, so formatting
 * goes by position without searching for keys. Numbers past the end of that table belong to keys
 * added at run time, whose placeholder texts are kept in a second list. TryGetString turns a key
 * into a number of either kind, and Format and FormatPlural read it back.
 */
#include "localization/LocalizationDatabase.h"

#include "localization/DeviceLocale.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::Localization
{

namespace
{

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

// The index and the styles may be null: Load then does nothing, or gives every string the style
// -1. The tables may not, because later code uses them unchecked.
LocalizationDatabase::LocalizationDatabase(std::shared_ptr<StringIndex> index,
                                           std::shared_ptr<StringTable> defaultStrings,
                                           std::vector<std::shared_ptr<StringTable>> strings,
                                           std::shared_ptr<StringStyles> styles)
    : _index(std::move(index)), _defaultStrings(std::move(defaultStrings)), _strings(std::move(strings)),
      _styles(std::move(styles))
{
    if (!_defaultStrings)
        throw ArgumentNullException("defaultStrings");
    for (const auto& table : _strings)
    {
        if (!table)
            throw ArgumentNullException("strings");
    }
}

std::optional<Culture> LocalizationDatabase::Culture() const
{
    if (!_language)
        return std::nullopt;
    return _language->Culture();
}

// Created on first use and kept until Unload, so callers and the language list share one object.
const std::shared_ptr<Language>& LocalizationDatabase::DefaultLanguage()
{
    if (!_defaultLanguage)
        _defaultLanguage = std::make_shared<Localization::Language>(_defaultStrings);
    return _defaultLanguage;
}

// Works before Load, and the answer is kept until Unload: a change of the device's language or
// provider goes unnoticed until then. With no matching table this is the same object as
// DefaultLanguage, otherwise one of its own that is not in the language list, so compare codes and
// not pointers.
const std::shared_ptr<Language>& LocalizationDatabase::SystemLanguage()
{
    if (!_systemLanguage)
    {
        Localization::SystemLanguage device = DeviceLocale::SystemLanguage();
        for (const auto& table : _strings)
        {
            // A device whose language is unknown is served by no table in particular,
            // not by the first table that declares no language.
            if (device != Localization::SystemLanguage::Unknown && table->SystemLanguage() == device)
            {
                _systemLanguage = std::make_shared<Localization::Language>(table);
                return _systemLanguage;
            }
        }
        _systemLanguage = DefaultLanguage();
    }
    return _systemLanguage;
}

// Codes are stored in lower case, so only the request needs lowering. The match is on the whole
// code: "PT-BR" finds pt-br, "pt" does not. The fallback is null until DefaultLanguage has been
// called once, which Load does first.
std::shared_ptr<Language> LocalizationDatabase::FindLanguage(std::string_view languageCode) const
{
    std::string code = AsciiLower(languageCode);
    for (const auto& language : _languages)
    {
        if (language->Code() == code)
            return language;
    }
    return _defaultLanguage;
}

void LocalizationDatabase::Load(std::string_view language)
{
    if (!_index)
        return;

    // Filled aside because making a Language can throw, which leaves the previous list in place.
    // The default comes first and so wins over a table with the same code.
    std::vector<std::shared_ptr<Localization::Language>> languages;
    languages.push_back(DefaultLanguage());
    for (const auto& table : _strings)
        languages.push_back(std::make_shared<Localization::Language>(table));
    _languages = std::move(languages);

    _language = FindLanguage(language);
    if (!_language)
        throw InvalidOperationException("could not find language for code '" + std::string(language) + "'");

    const int32_t count = _index->KeyCount();
    std::vector<JumpTableEntry> jump(static_cast<size_t>(count));
    // Strings added at run time do not survive a load. Their numbers start at the size of the jump
    // table and may be given to other keys afterwards, so such keys must be looked up again.
    _indexByKey.clear();
    _runTimeValues.clear();
    const StringTable* current = _language->Strings().get();
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string& key = (*_index)[i];
        JumpTableEntry& slot = jump[static_cast<size_t>(i)];
        std::optional<StringTable::Entry> entry = current->TryGetEntry(key);
        // The table is stored with the entry because the entry is later formatted by the table it
        // came from. A key the chosen language lacks is taken from the default strings, and Found
        // stays false only when both lack it.
        slot.Table = current;
        if (!entry)
        {
            slot.Table = _defaultStrings.get();
            entry = _defaultStrings->TryGetEntry(key);
        }
        slot.Found = entry.has_value();
        slot.Entry = entry.value_or(StringTable::Entry{});
        std::optional<int32_t> style = _styles ? _styles->TryGetStyleIndex(key) : std::nullopt;
        // -1 stands for a string without a style.
        slot.StyleIndex = style.value_or(-1);
        _indexByKey[key] = i;
    }
    _jump = std::move(jump);
    _loaded = true;
}

// Formatting returns empty text from here until the next Load. Dropping the cached languages also
// makes the next SystemLanguage call ask the device again.
void LocalizationDatabase::Unload()
{
    _jump.clear();
    _loaded = false;
    _defaultLanguage.reset();
    _systemLanguage.reset();
    _language.reset();
    _languages.clear();
}

const std::string* LocalizationDatabase::RunTimeValue(int32_t index) const
{
    // With 100 indexed keys, number 102 is the third added string. A number below the table's size
    // would wrap to a huge value and give null. The pointer holds only until another string is
    // added, so callers copy the text at once.
    size_t k = static_cast<size_t>(index) - _jump.size();
    return k < _runTimeValues.size() ? &_runTimeValues[k] : nullptr;
}

std::string LocalizationDatabase::Format(LocalizedString lstr, const LocalizedValue& param1,
                                         const LocalizedValue& param2, const LocalizedValue& param3,
                                         const LocalizedValue& param4, const LocalizedValue& param5) const
{
    int32_t index = lstr.Index();
    if (index < 0 || !_loaded)
        return "";
    // Added strings come back exactly as stored; the parameters are not used.
    if (static_cast<size_t>(index) >= _jump.size())
    {
        const std::string* value = RunTimeValue(index);
        return value ? *value : std::string();
    }
    const JumpTableEntry& slot = _jump[static_cast<size_t>(index)];
    if (!slot.Found)
        return "";
    return std::string(slot.Table->Format(slot.Entry, LocalizedStyle{_styles.get(), slot.StyleIndex}, param1,
                                          param2, param3, param4, param5));
}

// Takes the same path as Format, with `count` in the place of the first parameter for the table to
// choose the plural form.
std::string LocalizationDatabase::FormatPlural(LocalizedString lstr, double count,
                                               const LocalizedValue& param2, const LocalizedValue& param3,
                                               const LocalizedValue& param4,
                                               const LocalizedValue& param5) const
{
    int32_t index = lstr.Index();
    if (index < 0 || !_loaded)
        return "";
    if (static_cast<size_t>(index) >= _jump.size())
    {
        const std::string* value = RunTimeValue(index);
        return value ? *value : std::string();
    }
    const JumpTableEntry& slot = _jump[static_cast<size_t>(index)];
    if (!slot.Found)
        return "";
    return std::string(slot.Table->FormatPlural(slot.Entry, LocalizedStyle{_styles.get(), slot.StyleIndex},
                                                count, param2, param3, param4, param5));
}

// The return value tells whether the key was already known, not whether `result` is usable: adding
// a key returns false with a valid number, and the next call for it returns true.
bool LocalizationDatabase::TryGetString(std::string_view key, LocalizedString& result, bool add)
{
    std::string k(key);
    if (auto it = _indexByKey.find(k); it != _indexByKey.end())
    {
        result = LocalizedString(it->second);
        return true;
    }
    if (!add)
    {
        result = LocalizedString::None();
        return false;
    }
    // Taken before the push, so it is the new value's own position after the jump table, as
    // RunTimeValue expects.
    auto index = static_cast<int32_t>(_runTimeValues.size() + _jump.size());
    std::string placeholder = "_";
    // The key "menu.play" shows as "_MENU.PLAY_". The invariant culture keeps this the same
    // whatever language is loaded.
    placeholder += Localization::Culture::Invariant().ToUpper(key);
    placeholder += '_';
    _runTimeValues.push_back(std::move(placeholder));
    _indexByKey.emplace(std::move(k), index);
    result = LocalizedString(index);
    return false;
}

} // namespace Zenvar::Localization
