/*
 * Finds the device's culture name through a replaceable provider and maps it to an engine
 * language. The provider pointer is shared by all callers and guarded by a mutex.
 */
#include "localization/DeviceLocale.h"

#include "core/Culture.h"

#include <cstdlib>
#include <mutex>

namespace Zenvar::Localization
{

namespace
{

std::mutex s_mutex;
std::shared_ptr<ILocaleProvider> s_provider;

} // namespace

std::string EnvironmentLocaleProvider::FromPosixLocale(std::string_view value)
{
    std::string_view name = value.substr(0, value.find_first_of(".@"));
    // The encoding is already cut off, so "C.UTF-8" names no culture either.
    if (name.empty() || name == "C" || name == "POSIX")
        return "";
    std::string tag(name);
    for (char& c : tag)
    {
        if (c == '_')
            c = '-';
    }
    return tag;
}

std::string EnvironmentLocaleProvider::GetCultureName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even if it names no culture: LC_ALL=C hides
        // LANG=de_DE.UTF-8.
        if (value && *value)
            return FromPosixLocale(value);
    }
    return "";
}

std::shared_ptr<ILocaleProvider> DeviceLocale::Provider()
{
    std::lock_guard lock(s_mutex);
    // Created on demand, which is how a null given to SetProvider brings the environment back.
    if (!s_provider)
        s_provider = std::make_shared<EnvironmentLocaleProvider>();
    return s_provider;
}

void DeviceLocale::SetProvider(std::shared_ptr<ILocaleProvider> provider)
{
    std::lock_guard lock(s_mutex);
    s_provider = std::move(provider);
}

std::string DeviceLocale::CultureName()
{
    // Provider returns its own reference, so the lock is free during this call and the provider
    // outlives a replacement.
    return Provider()->GetCultureName();
}

SystemLanguage DeviceLocale::SystemLanguage()
{
    std::string name = CultureName();
    if (name.empty())
        return Localization::SystemLanguage::Unknown;
    auto parts = Culture::ParseTag(name);
    if (!parts)
        return Localization::SystemLanguage::Unknown;
    return SystemLanguages::FromCulture(parts->Language, parts->Script, parts->Region);
}

} // namespace Zenvar::Localization
