/*
 * Holds the texts of one language and renders them. An entry names one text, or a run of texts for
 * its plural forms; a text is a run of parts, and a part is a constant, a style marker or a
 * parameter. Create checks these links before it fills the table, and Enable then builds the
 * lookup by id and picks the plural rule. FormatPlural picks a form and, like the entry version of
 * Format, ends in the Format that takes a range. Texts of several parts are assembled in one
 * buffer shared by all tables, so a returned view must be copied before the next rendering.
 */
#include "localization/StringTable.h"

#include "core/CoreExceptions.h"

namespace Zenvar::Localization
{

namespace
{

// The one builder of every rendering: main thread only, reused so that formatting
// does not allocate once it has grown.
std::string& SharedBuilder()
{
    static std::string builder = []
    {
        std::string s;
        s.reserve(1024);
        return s;
    }();
    return builder;
}

bool Within(int64_t first, int64_t count, size_t size)
{
    // Widened to 64 bits so that the sum of two 32-bit values cannot overflow.
    return first >= 0 && count >= 0 && first + count <= static_cast<int64_t>(size);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Takes what follows the first dash, or the whole name if there is none, in lower case to match
// the plural table: "Strings-pt-BR" gives "pt-br".
std::string StringTable::CodeFromName(std::string_view name)
{
    size_t dash = name.find('-');
    std::string code(dash == std::string_view::npos ? name : name.substr(dash + 1));
    for (char& c : code)
        c = AsciiLower(c);
    return code;
}

std::shared_ptr<StringTable> StringTable::Create(std::string name,
                                                 Localization::SystemLanguage systemLanguage,
                                                 std::vector<std::string> constants, std::vector<Part> parts,
                                                 std::vector<Range> strings, std::vector<Entry> entries,
                                                 bool rtl)
{
    // Reads name by reference, so every check has to run before name is moved into the table.
    auto fail = [&name](const std::string& what)
    { throw ArgumentOutOfRangeException("Localization: string table '" + name + "': " + what); };
    for (const Range& range : strings)
    {
        // This check comes first because the loop below indexes parts with the range. A range of
        // no parts passes and renders as an empty text.
        if (!Within(range.Index, range.Count, parts.size()))
            fail("a text names parts outside the table");
        for (int32_t i = range.Index; i < range.Index + range.Count; ++i)
        {
            const Part& part = parts[static_cast<size_t>(i)];
            // A one-part text is read as a constant whatever its part's type.
            bool asConstant = part.Type == PartType::Constant || range.Count == 1;
            // For the other part types Index is a parameter or marker number, not a position in
            // the constants, so it is not checked here.
            if (asConstant && !Within(part.Index, 1, constants.size()))
                fail("a text names a constant outside the table");
        }
    }
    for (const Entry& entry : entries)
    {
        // Zero plurals means a plain entry, which still needs its one text. With Index 10 and
        // Plurals 3, texts 10 to 12 must exist.
        if (entry.Plurals < 0 || !Within(entry.Index, entry.Plurals == 0 ? 1 : entry.Plurals, strings.size()))
            fail("the entry '" + entry.Id + "' names texts outside the table");
    }

    auto table = std::make_shared<StringTable>();
    table->_name = std::move(name);
    table->_systemLanguage = systemLanguage;
    table->_constants = std::move(constants);
    table->_parts = std::move(parts);
    table->_strings = std::move(strings);
    table->_entries = std::move(entries);
    table->_rightToLeft = rtl;
    table->Enable();
    return table;
}

// Needs _entries and _name in place. A repeated id resolves to its last entry, and a name whose
// code has no plural rule makes this throw, so Create fails as well.
void StringTable::Enable()
{
    _entriesById.clear();
    for (size_t i = 0; i < _entries.size(); ++i)
        _entriesById[_entries[i].Id] = static_cast<int32_t>(i);
    _pluralDelegate = PluralRules::GetPluralRule(CodeFromName(_name));
}

std::optional<StringTable::Entry> StringTable::TryGetEntry(std::string_view id) const
{
    auto it = _entriesById.find(std::string(id));
    if (it == _entriesById.end())
        return std::nullopt;
    return _entries[static_cast<size_t>(it->second)];
}

std::string_view StringTable::Format(const Range& range, const LocalizedStyle& style,
                                     const LocalizedValue& param1, const LocalizedValue& param2,
                                     const LocalizedValue& param3, const LocalizedValue& param4,
                                     const LocalizedValue& param5) const
{
    // A one-part text is returned straight from the constants, without copying and without using
    // style or parameters. That view does not touch the shared builder and stays valid as long as
    // the table's constants do.
    if (range.Count == 1)
        return _constants[static_cast<size_t>(_parts[static_cast<size_t>(range.Index)].Index)];
    std::string& builder = SharedBuilder();
    builder.clear();
    for (int32_t i = range.Index; i < range.Index + range.Count; ++i)
    {
        const Part& part = _parts[static_cast<size_t>(i)];
        switch (part.Type)
        {
        case PartType::Constant:
            builder += _constants[static_cast<size_t>(part.Index)];
            break;
        case PartType::BeginStyle:
            if (style.Styles)
                style.Styles->Begin(style.Entry, part.Index - 1, builder);
            break;
        case PartType::EndStyle:
            if (style.Styles)
                style.Styles->End(style.Entry, part.Index - 1, builder);
            break;
        case PartType::Param:
            switch (part.Index)
            {
            case 1:
                builder += param1.Value();
                break;
            case 2:
                builder += param2.Value();
                break;
            case 3:
                builder += param3.Value();
                break;
            case 4:
                builder += param4.Value();
                break;
            case 5:
                builder += param5.Value();
                break;
            // Create does not check parameter numbers, so one outside 1 to 5 shows up only here,
            // when the text is rendered.
            default:
                throw NotSupportedException();
            }
            break;
        }
    }
    return builder;
}

std::string_view StringTable::Format(const Entry& entry, const LocalizedStyle& style,
                                     const LocalizedValue& param1, const LocalizedValue& param2,
                                     const LocalizedValue& param3, const LocalizedValue& param4,
                                     const LocalizedValue& param5) const
{
    // A plural entry needs a count to choose its text, which this overload does not have.
    if (entry.Plurals != 0)
        throw InvalidOperationException("FormatPlural should be used for localized strings with plurals");
    return Format(_strings[static_cast<size_t>(entry.Index)], style, param1, param2, param3, param4, param5);
}

std::string_view StringTable::FormatPlural(const Entry& entry, const LocalizedStyle& style, double value,
                                           const LocalizedValue& param2, const LocalizedValue& param3,
                                           const LocalizedValue& param4, const LocalizedValue& param5) const
{
    // The count itself always fills the first parameter, rounded to a whole number, so callers
    // supply only parameters 2 to 5.
    LocalizedValue param1 = LocalizedValue::Numeric(value, 0, false);
    if (entry.Plurals == 0)
        return Format(entry, style, param1, param2, param3, param4, param5);
    // The rule sees the unrounded value: 1.4 is shown as 1, yet with two forms DualOneOther picks
    // form 1, not 0.
    int form = _pluralDelegate(value, entry.Plurals);
    int32_t index = entry.Index;
    // A form the entry does not have leaves index on the first text. Under the Polish rule with
    // Index 10 and three forms, 22 gives form 1 and text 11, while 1.5 gives form 3 and stays at
    // 10.
    if (form >= 0 && form < entry.Plurals)
        index += form;
    return Format(_strings[static_cast<size_t>(index)], style, param1, param2, param3, param4, param5);
}

} // namespace Zenvar::Localization
