#include "session/ContentLanguage.h"

#include "core/CultureInfo.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

namespace
{
std::mutex s_mutex;
std::function<std::string()> s_unknown;

std::string UnknownText()
{
    std::lock_guard lock(s_mutex);
    // Without a loaded string table the provider has no text: the built-in word stands.
    std::string text = s_unknown ? s_unknown() : std::string();
    return text.empty() ? std::string("unknown") : text;
}

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The locale name of a language code as servers and devices write it ("pt-BR",
// "EN", "zh_Hant_TW"): the language in lower case, a script in title case and a
// region in upper case, joined by '_'. None when it is not such a code.
std::optional<std::string> LocaleNameOf(const std::string& code)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : code + '-')
    {
        if (c == '-' || c == '_')
        {
            parts.push_back(std::move(part));
            part.clear();
        }
        else if (IsAsciiAlpha(c) || IsAsciiDigit(c))
            part += c;
        else
            return std::nullopt;
    }
    if (parts.empty() || parts.size() > 3)
        return std::nullopt;
    std::string name;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::string p = parts[i];
        bool alpha = !p.empty();
        for (char c : p)
            alpha = alpha && IsAsciiAlpha(c);
        if (i == 0)
        {
            if (!alpha || p.size() < 2 || p.size() > 3)
                return std::nullopt;
            for (char& c : p)
                c = Lower(c);
        }
        else if (alpha && p.size() == 4 && i == 1)
        {
            for (char& c : p)
                c = Lower(c);
            p[0] = Upper(p[0]);
        }
        else if ((alpha && p.size() == 2) || (p.size() == 3 && IsAsciiDigit(p[0]) && IsAsciiDigit(p[1]) &&
                                               IsAsciiDigit(p[2])))
        {
            for (char& c : p)
                c = Upper(c);
        }
        else
            return std::nullopt;
        name += (i == 0 ? "" : "_") + p;
    }
    return name;
}
} // namespace

ContentLanguage::ContentLanguage(std::string code) : _code(std::move(code))
{
    std::optional<std::string> name = LocaleNameOf(_code);
    if (name)
    {
        _displayName = CultureInfo::NativeLanguageName(*name).value_or(std::string());
    }
    if (_displayName.empty() || _displayName == _code || (name && _displayName == *name))
        _displayName = UnknownText();
}

size_t ContentLanguage::Hash() const
{
    return std::hash<std::string>{}(_displayName)*31 ^ std::hash<std::string>{}(_code);
}

void ContentLanguage::SetUnknownTextProvider(std::function<std::string()> provider)
{
    std::lock_guard lock(s_mutex);
    s_unknown = std::move(provider);
}

} // namespace Zenvar
