#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "localization/Culture.h"
#include "localization/ILanguageSetting.h"
#include "localization/Language.h"
#include "localization/LocalizationDatabase.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::Localization
{

// The module that owns the localization database: it loads the database in the
// language the player chose, else in the device's language, and answers questions
// about the device's own culture. A new language takes effect when the application
// root restarts (unloading and loading the modules again); nothing reloads a
// language while the modules are loaded.
//
// Main thread only.
class LocalizationManager final : public Module<LocalizationManager>, public IModule
{
public:
    // What the application root does at start, before the modules load: the
    // application's database. Fails with an invalid-operation error while the
    // module is loaded.
    static void SetDatabase(std::shared_ptr<LocalizationDatabase> database);
    // Where the stored language choice is read from (the application installs the
    // settings' language); null means nothing is stored.
    static void SetLanguageSetting(std::shared_ptr<ILanguageSetting> setting);
    // The content network's public address in front of the flag pictures' path.
    static const std::string& PictureHost();
    static void SetPictureHost(std::string host);

    // The database while the module is loaded, otherwise null.
    static LocalizationDatabase* Database();
    // The database's default, system and current language; null while not loaded.
    static std::shared_ptr<Localization::Language> DefaultLanguage();
    static std::shared_ptr<Localization::Language> SystemLanguage();
    static std::shared_ptr<Localization::Language> Language();

    // The device's culture (DeviceLocale), through GetCultureInfoFromName.
    static Culture GetCurrentCultureInfo();
    // The specific culture of a name; the core kit's current culture when the
    // platform has none of that name.
    static Culture GetCultureInfoFromName(std::string_view cultureName);
    // The two-letter language and region codes of the device culture ("en", "US"). The
    // server takes only an ISO 639-1 code: a culture without one (C or POSIX, the
    // invariant culture) reads as English, and one without a region as the default
    // country.
    static std::string LocalLanguageCode();
    static std::string LocalCountryCode();
    static std::string DefaultCountryCode();
    static void SetDefaultCountryCode(std::string code);

    // The picture host, "/images/other/flags/profileflag-", the code in lower case, ".png".
    static std::string GetCountryFlag(std::string_view countryCode);
    // The platform's display name of a two-letter region; nothing for an empty or unknown code.
    static std::optional<std::string> TryGetCountryName(std::string_view countryCode);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
};

} // namespace Zenvar::Localization
