#include "session/ContentLanguage.h"

#include "core/CultureInfo.h"

#include <mutex>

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
        _displayName = CultureInfo::NativeLanguageName(_code).value_or(std::string());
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
