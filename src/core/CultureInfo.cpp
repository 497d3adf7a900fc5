/*
 * Keeps one process-wide ICU locale behind a mutex and answers culture queries from it. The locale
 * is filled in lazily: the first read, or the first after a reset, takes ICU's default locale,
 * while setting a culture replaces it directly. Readers work on their own copy, so the lock is not
 * held while names are built.
 */
#include "core/CultureInfo.h"

#include <mutex>
#include <optional>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Zenvar
{

namespace
{

std::mutex s_mutex;
std::optional<icu::Locale> s_current;

icu::Locale FromEnvironment()
{
    icu::Locale locale = icu::Locale::getDefault();
    std::string id = locale.getName();
    // ICU reports a C or POSIX environment as en_US_POSIX; without this mapping such a system
    // would format as US English instead of invariantly.
    if (id.empty() || id == "en_US_POSIX" || id == "c" || id == "C")
        return icu::Locale::getRoot();
    return locale;
}

icu::Locale Current()
{
    std::lock_guard lock(s_mutex);
    if (!s_current)
        s_current = FromEnvironment();
    // The copy is made before the lock is released, so a concurrent SetCurrent cannot change it
    // under the caller.
    return *s_current;
}

} // namespace

std::string CultureInfo::CurrentName()
{
    icu::Locale locale = Current();
    // The root locale must be caught here because its language tag would be "und", not the empty
    // name callers expect.
    if (std::string(locale.getName()).empty() || std::string(locale.getName()) == "root")
        return "";
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? tag : std::string(locale.getName());
}

void CultureInfo::SetCurrent(const std::string& name)
{
    icu::Locale locale = icu::Locale::getRoot();
    if (!name.empty())
    {
        UErrorCode status = U_ZERO_ERROR;
        // A name that fails as a language tag is handed to ICU's own locale id parser instead of
        // being rejected.
        locale = icu::Locale::forLanguageTag(name, status);
        if (U_FAILURE(status) || locale.isBogus())
            locale = icu::Locale::createFromName(name.c_str());
    }
    std::lock_guard lock(s_mutex);
    s_current = locale;
}

void CultureInfo::ResetToEnvironment()
{
    std::lock_guard lock(s_mutex);
    s_current.reset();
}

std::string CultureInfo::IcuLocaleId()
{
    icu::Locale locale = Current();
    std::string id = locale.getName();
    return id.empty() ? "root" : id;
}

std::optional<std::string> CultureInfo::NativeLanguageName(const std::string& code)
{
    icu::Locale locale(code.c_str());
    // ICU knows the language when it has a three-letter code for it.
    if (!locale.getISO3Language() || !*locale.getISO3Language())
        return std::nullopt;
    icu::UnicodeString name;
    // Passing the locale as its own display locale is what yields the name in that language.
    locale.getDisplayName(locale, name);
    std::string text;
    name.toUTF8String(text);
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace Zenvar
