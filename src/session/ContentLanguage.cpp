#include "session/ContentLanguage.h"

#include <mutex>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Zenvar
{

namespace
{
std::mutex s_mutex;
std::function<std::string()> s_unknown;

std::string UnknownText()
{
    std::lock_guard lock(s_mutex);
    return s_unknown ? s_unknown() : std::string("unknown");
}

bool IsLanguageCode(const std::string& code)
{
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (char c : code)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}
} // namespace

ContentLanguage::ContentLanguage(std::string code) : _code(std::move(code))
{
    if (IsLanguageCode(_code))
    {
        icu::Locale locale(_code.c_str());
        // ICU knows the language when it has a three-letter code for it.
        if (locale.getISO3Language() && *locale.getISO3Language())
        {
            icu::UnicodeString name;
            locale.getDisplayName(locale, name);
            name.toUTF8String(_displayName);
        }
    }
    if (_displayName.empty() || _displayName == _code)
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
