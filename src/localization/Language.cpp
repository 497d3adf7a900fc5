/*
 * Derives a language's code, culture and display name from a string table's name, once, at
 * construction. A table without a usable culture therefore never becomes a Language.
 */
#include "localization/Language.h"

#include "core/Regex.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::Localization
{

namespace
{

std::shared_ptr<StringTable> Require(std::shared_ptr<StringTable> table)
{
    if (!table)
        throw ArgumentNullException("strings");
    return table;
}

std::string CodeOf(const StringTable& table)
{
    // Splits at the first dash only, so a name ending in "-pt-BR" with no earlier dash gives
    // "pt-br".
    size_t dash = table.Name().find('-');
    std::string code = dash == std::string::npos ? "??" : table.Name().substr(dash + 1);
    for (char& c : code)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return code;
}

Culture CultureOf(const std::string& code)
{
    std::optional<Culture> culture = Culture::CreateSpecificCulture(code);
    if (!culture)
        throw InvalidOperationException("Missing culture for language code '" + code.substr(0, 2) + "'");
    return *culture;
}

const Regex& ParenthesisedParts()
{
    // The blanks around the brackets go too: "português (Brasil)" becomes "português".
    static const Regex regex(R"((\s*\([^\(\)]*\)\s*))");
    return regex;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

// The members are initialised in declaration order and each needs the one before it: table, code,
// culture, display name. Keep that order in the class.
Language::Language(std::shared_ptr<StringTable> strings)
    : _strings(Require(std::move(strings))), _code(CodeOf(*_strings)), _culture(CultureOf(_code)),
      _displayName(ParenthesisedParts().Replace(_culture.NativeName(), ""))
{
}

// For pt-br, both "PT-BR" and "BR" match, but "pt" does not.
bool Language::CompareLanguageCode(std::string_view code) const
{
    if (EqualsIgnoringCase(_code, code))
        return true;
    // The region part of a code such as pt-br.
    return _code.size() >= 4 && code.size() >= 2 &&
           EqualsIgnoringCase(std::string_view(_code).substr(3, 2), code.substr(0, 2));
}

} // namespace Zenvar::Localization
