/*
 * Turns the JSON text of a localization source into a ready LocalizationDatabase. Load checks the
 * manifest before it opens a language file, then builds the key index, the styles and the string
 * tables, with the default language's table first. The JSON is checked by hand at the places where
 * it is read, and a failed check goes through Fail, which throws an error naming the file. The
 * functions share no state: what one step produces is passed on as a value or moved into the next
 * object.
 */
#include "localization/LocalizationDatabaseLoader.h"

#include "core/CoreExceptions.h"
#include "localization/DirectoryLocalizationSource.h"
#include "localization/StringTableCompiler.h"
#include "platform/engine/ColorUtility.h"
#include "platform/engine/Debug.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace Zenvar::Localization
{

namespace
{

using Json = nlohmann::ordered_json;

// Because it does not return, callers can use a checked value right after the test, such as
// dereferencing an optional that was found to be set.
[[noreturn]] void Fail(const std::string& file, const std::string& what)
{
    throw InvalidDataException("Localization: " + file + ": " + what);
}

Json Parse(std::string_view text, const std::string& file)
{
    // The last argument turns the parser's exceptions off, so a syntax error comes back as a
    // discarded value and is reported through Fail with the file's name.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        Fail(file, "not valid JSON");
    // Callers look members up by name, which needs an object; a list or a bare number is valid
    // JSON and has to be refused here.
    if (!json.is_object())
        Fail(file, "not a JSON object");
    return json;
}

bool IsAlpha(char c)
{
    // Compares ASCII ranges instead of calling the C library, so the result does not depend on the
    // process locale and bytes of accented letters are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAlnum(char c)
{
    return IsAlpha(c) || (c >= '0' && c <= '9');
}

// "en", "pt-BR", "zh-Hant-TW": also what keeps a language's file name inside its folder.
bool IsLanguageCode(std::string_view code)
{
    // The first part is two or three letters. For "pt-BR" the loop stops at i = 2, the dash; for
    // "e" it stops at 1 and the code is refused.
    size_t i = 0;
    while (i < code.size() && IsAlpha(code[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    while (i < code.size())
    {
        if (code[i] != '-')
            return false;
        // Steps over the dash and measures the part after it, which must have 2 to 8 letters or
        // digits. "pt-BR" gives 2; "en-" gives 0 and fails, as does a double dash.
        size_t start = ++i;
        while (i < code.size() && IsAlnum(code[i]))
            ++i;
        if (i - start < 2 || i - start > 8)
            return false;
    }
    return true;
}

std::optional<StyleType> ParseStyleType(const std::string& name)
{
    // The names are matched exactly, so "Bold" is unknown. An empty name, which the caller passes
    // for a style that is not an object, also gives nothing.
    if (name == "size")
        return StyleType::Size;
    if (name == "italic")
        return StyleType::Italic;
    if (name == "bold")
        return StyleType::Bold;
    if (name == "color")
        return StyleType::Color;
    if (name == "link")
        return StyleType::Link;
    return std::nullopt;
}

// Flattens the nested lists into arrays that point into one another: an entry names a run of
// ranges, a range names a run of styles, and a colour or link style holds an index into its value
// array. For one key with [[bold], [color]] the result is the entry {key, 0, 2}, the ranges {0, 1}
// and {1, 1}, and two styles with the value 0.
std::shared_ptr<StringStyles> StylesFromJson(const Json& styles, const std::string& file)
{
    std::vector<StringStyles::Entry> entries;
    std::vector<StringStyles::Range> ranges;
    std::vector<StringStyles::Style> list;
    std::vector<Engine::Color> colors;
    std::vector<std::string> links;
    if (!styles.is_object())
        Fail(file, "\"styles\" is not an object");
    for (const auto& [key, keyRanges] : styles.items())
    {
        if (!keyRanges.is_array())
            Fail(file, "the styles of '" + key + "' are not a list of ranges");
        // Must come before the key's ranges are appended, since the present size of the array is
        // the index its first range will get.
        entries.push_back({key, static_cast<int32_t>(ranges.size()), static_cast<int32_t>(keyRanges.size())});
        for (const Json& range : keyRanges)
        {
            if (!range.is_array())
                Fail(file, "a style range of '" + key + "' is not a list of styles");
            // An empty list still adds a default range. Dropping it would shift the later ranges
            // of the key and make the count in its entry wrong.
            StringStyles::Range r;
            if (!range.empty())
                r = {static_cast<int32_t>(list.size()), static_cast<int32_t>(range.size())};
            for (const Json& style : range)
            {
                std::string typeName = style.is_object() ? style.value("type", std::string()) : std::string();
                std::optional<StyleType> type = ParseStyleType(typeName);
                if (!type)
                    Fail(file, "a style of '" + key + "' has no known type");
                StringStyles::Style s{*type, 0};
                const Json* value = style.contains("value") ? &style["value"] : nullptr;
                switch (*type)
                {
                case StyleType::Size:
                    // The test is made on 64 bits before narrowing, so a number too large for 32
                    // bits cannot wrap into the permitted range. A value written as 12.0 is not an
                    // integer to the parser and is refused.
                    if (!value || !value->is_number_integer() || value->get<int64_t>() < 0 ||
                        value->get<int64_t>() > 10'000)
                        Fail(file,
                             "a size style of '" + key + "' needs a whole-number value from 0 to 10000");
                    s.Value = static_cast<int32_t>(value->get<int64_t>());
                    break;
                case StyleType::Color:
                {
                    // A missing value, one that is not text and one that cannot be read as a
                    // colour all leave this empty and end in the same error.
                    std::optional<Engine::Color> color;
                    if (value && value->is_string())
                        color = Engine::ColorUtility::TryParseHtmlString(value->get<std::string>());
                    if (!color)
                        Fail(file, "a colour style of '" + key + "' needs a value such as \"#FF0000FF\"");
                    // The size before the push is the index of the new colour. Links below work
                    // the same way; equal values are stored again, not shared.
                    s.Value = static_cast<int32_t>(colors.size());
                    colors.push_back(*color);
                    break;
                }
                case StyleType::Link:
                    if (!value || !value->is_string())
                        Fail(file, "a link style of '" + key + "' needs a text value");
                    s.Value = static_cast<int32_t>(links.size());
                    links.push_back(value->get<std::string>());
                    break;
                case StyleType::Italic:
                // These need no value; one given in the file is ignored and the style keeps 0.
                case StyleType::Bold:
                    break;
                }
                list.push_back(s);
            }
            ranges.push_back(r);
        }
    }
    return StringStyles::Create(std::move(entries), std::move(ranges), std::move(list), std::move(colors),
                                std::move(links));
}

std::shared_ptr<StringTable> TableFromJson(const Json& json, const std::string& code, const std::string& file)
{
    // The device language and the writing direction are optional and start from defaults, but a
    // member that is present with a wrong value fails instead of falling back.
    Localization::SystemLanguage systemLanguage = Localization::SystemLanguage::Unknown;
    if (json.contains("systemLanguage"))
    {
        const Json& value = json["systemLanguage"];
        std::optional<Localization::SystemLanguage> parsed;
        if (value.is_string())
            parsed = SystemLanguages::Parse(value.get<std::string>());
        if (!parsed)
            Fail(file, "\"systemLanguage\" is not a known device language");
        systemLanguage = *parsed;
    }
    bool rtl = false;
    if (json.contains("rightToLeft"))
    {
        if (!json["rightToLeft"].is_boolean())
            Fail(file, "\"rightToLeft\" is not true or false");
        rtl = json["rightToLeft"].get<bool>();
    }
    if (!json.contains("texts") || !json["texts"].is_object())
        Fail(file, "\"texts\" is missing or not an object");

    StringTableCompiler compiler(file);
    for (const auto& [key, value] : json["texts"].items())
    {
        // The JSON type decides the kind of text: a string is a plain text, a non-empty list holds
        // plural forms. A list with one form is still added as a plural.
        if (value.is_string())
        {
            compiler.Add(key, value.get<std::string>());
            continue;
        }
        if (!value.is_array() || value.empty())
            Fail(file, "the text of '" + key + "' is neither a text nor a list of plural forms");
        std::vector<std::string> forms;
        for (const Json& form : value)
        {
            if (!form.is_string())
                Fail(file, "a plural form of '" + key + "' is not a text");
            forms.push_back(form.get<std::string>());
        }
        compiler.AddPlural(key, forms);
    }
    // An argument error raised while building comes from the file's content here, so it is turned
    // into the same invalid-data error as the checks above.
    try
    {
        return compiler.Build("strings-" + code, systemLanguage, rtl);
    }
    catch (const ArgumentException& e)
    {
        Fail(file, e.Message());
    }
}

} // namespace

std::shared_ptr<StringTable> LocalizationDatabaseLoader::ReadStringTable(std::string_view json,
                                                                         const std::string& code)
{
    std::string file = code + ".json";
    // The code is checked before the JSON is parsed, so a bad code is reported even when the text
    // is damaged too. The file name serves the messages; nothing is opened here.
    if (!IsLanguageCode(code))
        Fail(file, "'" + code + "' is not a language code");
    return TableFromJson(Parse(json, file), code, file);
}

std::shared_ptr<StringStyles> LocalizationDatabaseLoader::ReadStyles(std::string_view json)
{
    std::string file = "styles";
    // Does not use Parse, because StylesFromJson makes the object check itself with its own
    // message.
    Json parsed = Json::parse(json.begin(), json.end(), nullptr, false);
    if (parsed.is_discarded())
        Fail(file, "not valid JSON");
    return StylesFromJson(parsed, file);
}

std::shared_ptr<LocalizationDatabase> LocalizationDatabaseLoader::Load(ILocalizationSource& source)
{
    const std::string file = "database.json";
    Json manifest = Parse(source.ReadAllText(file), file);

    if (!manifest.contains("defaultLanguage") || !manifest["defaultLanguage"].is_string())
        Fail(file, "\"defaultLanguage\" is missing or not a text");
    std::string defaultCode = manifest["defaultLanguage"].get<std::string>();
    std::vector<std::string> codes;
    if (manifest.contains("languages"))
    {
        if (!manifest["languages"].is_array())
            Fail(file, "\"languages\" is not a list");
        for (const Json& code : manifest["languages"])
        {
            if (!code.is_string())
                Fail(file, "a language code is not a text");
            codes.push_back(code.get<std::string>());
        }
    }
    // Codes become file names ("de" reads "de.json"), so the whole list and the default code are
    // checked before the first table is read.
    for (const std::string& code : codes)
    {
        if (!IsLanguageCode(code))
            Fail(file, "'" + code + "' is not a language code");
    }
    if (!IsLanguageCode(defaultCode))
        Fail(file, "'" + defaultCode + "' is not a language code");

    // Stays null when the manifest has no "keys", and the database then does nothing on Load. An
    // empty list is different: it still makes an index.
    std::shared_ptr<StringIndex> index;
    if (manifest.contains("keys"))
    {
        if (!manifest["keys"].is_array())
            Fail(file, "\"keys\" is not a list");
        std::vector<std::string> keys;
        keys.reserve(manifest["keys"].size());
        for (const Json& key : manifest["keys"])
        {
            if (!key.is_string())
                Fail(file, "a key is not a text");
            keys.push_back(key.get<std::string>());
        }
        index = StringIndex::Create(std::move(keys));
    }

    // Without "styles" the database gets an empty style table, not a null one.
    std::shared_ptr<StringStyles> styles = manifest.contains("styles")
                                               ? StylesFromJson(manifest["styles"], file)
                                               : StringStyles::Create({}, {}, {}, {}, {});

    // Holds the source by reference, which is enough because it is called within this function
    // alone.
    auto readTable = [&source](const std::string& code)
    { return ReadStringTable(source.ReadAllText(code + ".json"), code); };
    std::shared_ptr<StringTable> defaultStrings = readTable(defaultCode);
    std::vector<std::shared_ptr<StringTable>> tables;
    for (const std::string& code : codes)
        tables.push_back(readTable(code));

    if (index)
    {
        // A missing default text is no error, so the keys are counted and reported in one warning
        // with the first of them as an example. A count above zero means that first has been set.
        size_t missing = 0;
        const std::string* first = nullptr;
        for (const std::string& key : index->Keys())
        {
            if (!defaultStrings->TryGetEntry(key))
            {
                if (!first)
                    first = &key;
                ++missing;
            }
        }
        if (missing > 0)
            Engine::Debug::LogWarning("Localization: " + std::to_string(missing) +
                                      " key(s) have no text in the default language '" + defaultCode +
                                      "' (first: '" + *first + "')");
    }

    // The arguments are moved, so the check of the keys against the default table has to come
    // before this.
    return std::make_shared<LocalizationDatabase>(std::move(index), std::move(defaultStrings),
                                                  std::move(tables), std::move(styles));
}

std::shared_ptr<LocalizationDatabase> LocalizationDatabaseLoader::LoadDirectory(const std::string& directory)
{
    // Load has read its files by the time it returns, so the source can be a local object.
    DirectoryLocalizationSource source(directory);
    return Load(source);
}

} // namespace Zenvar::Localization
