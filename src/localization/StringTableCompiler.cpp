/*
 * Turns source texts into the flat arrays a string table renders from. Add and AddPlural send each
 * text through Compile, which appends to one shared part list and hands back the range it filled;
 * the entry and its ranges are stored only once compiling has succeeded. Equal constants are
 * stored once across all texts. Build moves the arrays into the table and resets the compiler.
 */
#include "localization/StringTableCompiler.h"

#include "core/CoreExceptions.h"

namespace Zenvar::Localization
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A style marker "<n>" or "</n>" at `i`: its length, range number and whether it closes.
bool MatchMarker(std::string_view text, size_t i, size_t& length, int32_t& number, bool& closing)
{
    size_t j = i + 1;
    closing = j < text.size() && text[j] == '/';
    if (closing)
        ++j;
    size_t digits = j;
    // At most four digits are read, so "<12345>" meets a fifth digit where ">" must stand and
    // stays literal text.
    while (j < text.size() && IsDigit(text[j]) && j - digits < 4)
        ++j;
    if (j == digits || j >= text.size() || text[j] != '>')
        return false;
    number = 0;
    for (size_t k = digits; k < j; ++k)
        number = number * 10 + (text[k] - '0');
    // For "</12>" the digits end at i + 4, which gives a length of 5.
    length = j + 1 - i;
    return true;
}

} // namespace

int32_t StringTableCompiler::Constant(std::string text)
{
    if (auto it = _constantIndex.find(text); it != _constantIndex.end())
        return it->second;
    auto index = static_cast<int32_t>(_constants.size());
    // The map takes its copy first, because the text is moved into the list right after.
    _constantIndex.emplace(text, index);
    _constants.push_back(std::move(text));
    return index;
}

StringTable::Range StringTableCompiler::Compile(const std::string& key, std::string_view text)
{
    using PartType = StringTable::PartType;
    auto fail = [&](const std::string& what)
    { throw FormatException("Localization: " + _tableName + ", text of '" + key + "': " + what); };

    StringTable::Range range{static_cast<int32_t>(_parts.size()), 0};
    std::string literal;
    // Ends the current run of literal characters as one constant. It must run before a slot or
    // marker is pushed, or the parts would be out of order.
    auto flush = [&]
    {
        if (!literal.empty())
        {
            _parts.push_back({PartType::Constant, Constant(std::move(literal))});
            // A moved-from string has unspecified content, so it is cleared before it collects
            // again.
            literal.clear();
        }
    };

    for (size_t i = 0; i < text.size();)
    {
        char c = text[i];
        if (c == '{')
        {
            if (i + 1 < text.size() && text[i + 1] == '{')
            {
                literal += '{';
                i += 2;
                continue;
            }
            if (i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '4' && text[i + 2] == '}')
            {
                flush();
                // Digits count from 0 but parameters from 1: "{0}" gives 1 and "{4}" gives 5.
                _parts.push_back({PartType::Param, text[i + 1] - '0' + 1});
                i += 3;
                continue;
            }
            fail("a parameter must be {0} to {4} (write {{ for a literal {)");
        }
        size_t length = 0;
        int32_t number = 0;
        bool closing = false;
        if (c == '<' && MatchMarker(text, i, length, number, closing))
        {
            flush();
            _parts.push_back({closing ? PartType::EndStyle : PartType::BeginStyle, number});
            i += length;
            continue;
        }
        literal += c;
        ++i;
    }
    flush();

    // "Hi {0}" yields a constant and a slot, so the count is 2; an empty text yields 0.
    range.Count = static_cast<int32_t>(_parts.size()) - range.Index;
    // A one-part text is read as its constant: a lone parameter or marker gets an
    // empty constant beside it.
    if (range.Count == 1 && _parts.back().Type != PartType::Constant)
    {
        _parts.push_back({PartType::Constant, Constant("")});
        range.Count = 2;
    }
    return range;
}

void StringTableCompiler::Add(const std::string& key, std::string_view text)
{
    StringTable::Range range = Compile(key, text);
    // The entry takes the size of the range list before its own range is added.
    _entries.push_back({key, static_cast<int32_t>(_strings.size()), 0});
    _strings.push_back(range);
}

void StringTableCompiler::AddPlural(const std::string& key, const std::vector<std::string>& forms)
{
    if (forms.empty())
        throw FormatException("Localization: " + _tableName + ", text of '" + key + "': no plural forms");
    // All forms are compiled before anything is recorded, so a bad form leaves no partial entry.
    // With 5 ranges stored, three forms get index 5 and occupy 5 to 7.
    std::vector<StringTable::Range> ranges;
    for (const std::string& form : forms)
        ranges.push_back(Compile(key, form));
    _entries.push_back({key, static_cast<int32_t>(_strings.size()), static_cast<int32_t>(forms.size())});
    _strings.insert(_strings.end(), ranges.begin(), ranges.end());
}

std::shared_ptr<StringTable> StringTableCompiler::Build(std::string name,
                                                        Localization::SystemLanguage systemLanguage, bool rtl)
{
    auto table = StringTable::Create(std::move(name), systemLanguage, std::move(_constants),
                                     std::move(_parts), std::move(_strings), std::move(_entries), rtl);
    // The index map was not moved; left filled, it would return positions in the constants already
    // given away.
    _constants.clear();
    _constantIndex.clear();
    _parts.clear();
    _strings.clear();
    _entries.clear();
    return table;
}

} // namespace Zenvar::Localization
