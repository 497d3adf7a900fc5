/*
 * Keeps the application's database, language setting and picture host in file-level variables and
 * loads the database in the stored or the device's language. The application sets the database and
 * the language setting before LoadAsync runs, as that is where both are read. Language queries go
 * through Database, which hides the database until the module is loaded. The culture and country
 * functions work from the device's locale and need no database.
 */
#include "localization/LocalizationManager.h"

#include "localization/DeviceLocale.h"
#include "localization/Strings.h"
#include "platform/base/Exceptions.h"

#include <mutex>

namespace Zenvar::Localization
{

namespace
{

// Unload leaves this pointer set, so a later load uses the same database again.
std::shared_ptr<LocalizationDatabase> s_database;
std::shared_ptr<ILanguageSetting> s_languageSetting;
std::string s_pictureHost;

} // namespace

void LocalizationManager::SetDatabase(std::shared_ptr<LocalizationDatabase> database)
{
    // Unload acts on the pointer held at that time; swapping it while loaded would leave the old
    // database without its Unload.
    if (IsLoaded())
        throw InvalidOperationException(
            "LocalizationManager: the database cannot change while the module is loaded");
    s_database = std::move(database);
}

void LocalizationManager::SetLanguageSetting(std::shared_ptr<ILanguageSetting> setting)
{
    s_languageSetting = std::move(setting);
}

const std::string& LocalizationManager::PictureHost()
{
    return s_pictureHost;
}

void LocalizationManager::SetPictureHost(std::string host)
{
    s_pictureHost = std::move(host);
}

LocalizationDatabase* LocalizationManager::Database()
{
    return IsLoaded() ? s_database.get() : nullptr;
}

std::shared_ptr<Language> LocalizationManager::DefaultLanguage()
{
    LocalizationDatabase* db = Database();
    // A loaded module does not mean a loaded database, which stays unloaded when it has no key
    // table. The check matters because the getter would otherwise create the language on this
    // call.
    return db && db->IsLoaded() ? db->DefaultLanguage() : nullptr;
}

std::shared_ptr<Language> LocalizationManager::SystemLanguage()
{
    LocalizationDatabase* db = Database();
    return db && db->IsLoaded() ? db->SystemLanguage() : nullptr;
}

std::shared_ptr<Language> LocalizationManager::Language()
{
    LocalizationDatabase* db = Database();
    return db ? db->Language() : nullptr;
}

Task<> LocalizationManager::LoadAsync(AsyncContext)
{
    // Without a database the module still loads, and texts format as empty strings.
    if (!s_database)
        co_return;
    // The application installs the stored choice (the settings' language); without
    // one the device's language is taken.
    std::optional<std::string> code;
    if (s_languageSetting)
        code = s_languageSetting->Language();
    // An empty stored code counts as no choice. SystemLanguage is asked before the database is
    // loaded and falls back to the default language, so there is a code to load.
    if (!code || code->empty())
        code = s_database->SystemLanguage()->Code();
    s_database->Load(*code);
    co_return;
}

void LocalizationManager::Unload()
{
    if (s_database)
        s_database->Unload();
}

Culture LocalizationManager::GetCurrentCultureInfo()
{
    return GetCultureInfoFromName(DeviceLocale::CultureName());
}

Culture LocalizationManager::GetCultureInfoFromName(std::string_view cultureName)
{
    std::optional<Culture> culture = Culture::CreateSpecificCulture(cultureName);
    return culture ? *culture : Culture::Current();
}

namespace
{
// Guards the default country code alone. The getter returns a copy, so no caller keeps a reference
// to a string that the setter may replace.
std::mutex s_defaultCountryLock;
std::string s_defaultCountryCode = "US";

bool IsTwoLetters(std::string_view code, char first, char last)
{
    return code.size() == 2 && code[0] >= first && code[0] <= last && code[1] >= first && code[1] <= last;
}
} // namespace

std::string LocalizationManager::LocalLanguageCode()
{
    std::string code = GetCurrentCultureInfo().TwoLetterIsoLanguageName();
    // "iv" is the invariant culture's code; it passes the letter test and so has to be excluded by
    // name.
    return IsTwoLetters(code, 'a', 'z') && code != "iv" ? code : "en";
}

std::string LocalizationManager::LocalCountryCode()
{
    std::string code = GetCurrentCultureInfo().RegionCode();
    // A region that is empty or numeric, such as "419", fails the test and gives the default
    // country.
    return IsTwoLetters(code, 'A', 'Z') ? code : DefaultCountryCode();
}

std::string LocalizationManager::DefaultCountryCode()
{
    std::lock_guard lock(s_defaultCountryLock);
    return s_defaultCountryCode;
}

void LocalizationManager::SetDefaultCountryCode(std::string code)
{
    std::lock_guard lock(s_defaultCountryLock);
    s_defaultCountryCode = std::move(code);
}

std::string LocalizationManager::GetCountryFlag(std::string_view countryCode)
{
    // The code comes from other users' profiles: anything but letters, digits and
    // dashes is percent-encoded so that it cannot change the path.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string code;
    for (char ch : countryCode)
    {
        // Unsigned, so that a byte above 127 gives an index from 0 to 15 in the shifts below
        // instead of a negative one.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z')
            code += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            code += static_cast<char>(c);
        else
        {
            code += '%';
            // The high half of the byte comes first: '/' is 0x2F and becomes "%2F", while "US"
            // becomes "us".
            code += hex[c >> 4];
            code += hex[c & 15];
        }
    }
    return s_pictureHost + "/images/other/flags/profileflag-" + code + ".png";
}

std::optional<std::string> LocalizationManager::TryGetCountryName(std::string_view countryCode)
{
    if (countryCode.empty())
        return std::nullopt;
    return Culture::FindRegionDisplayName(countryCode);
}

} // namespace Zenvar::Localization
