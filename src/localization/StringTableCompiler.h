#pragma once

#include "localization/StringTable.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Localization
{

// The import step: compiles source texts into a string table's constants, parts,
// ranges and entries. In a source text "{0}" to "{4}" are parameters 1 to 5, "{{"
// is a literal "{", and "<1>" ... "</1>" mark a passage styled with the key's first
// style range ("<2>" its second, ...). Anything else, rich-text tags included, is
// literal text. A bad parameter ("{5}", "{x", "{") fails with a format error.
class StringTableCompiler
{
public:
    // `tableName` only names the table in error messages.
    explicit StringTableCompiler(std::string tableName) : _tableName(std::move(tableName)) {}

    void Add(const std::string& key, std::string_view text);
    // The forms in the order of the indices that the language's plural rule returns.
    void AddPlural(const std::string& key, const std::vector<std::string>& forms);

    // The table; this compiler is then empty.
    std::shared_ptr<StringTable> Build(std::string name, Localization::SystemLanguage systemLanguage,
                                       bool rtl);

private:
    StringTable::Range Compile(const std::string& key, std::string_view text);
    int32_t Constant(std::string text);

    std::string _tableName;
    std::vector<std::string> _constants;
    std::map<std::string, int32_t, std::less<>> _constantIndex;
    std::vector<StringTable::Part> _parts;
    std::vector<StringTable::Range> _strings;
    std::vector<StringTable::Entry> _entries;
};

} // namespace Zenvar::Localization
