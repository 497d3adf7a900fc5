/*
 * Connects the session settings and the localization library through one small adapter and two
 * callbacks. Each asks its source at the time of the call, so nothing is copied when wiring.
 * UnwireLocalization takes all three out again by setting null.
 */
#include "LocalizationWiring.h"

#include "localization/ILanguageSetting.h"
#include "localization/LocalizationManager.h"
#include "localization/Strings.h"
#include "session/ContentLanguage.h"
#include "session/Settings.h"

namespace Zenvar::App
{

namespace
{

class SettingsLanguage final : public Localization::ILanguageSetting
{
public:
    // Asks the settings on every call, so a changed choice needs no new wiring.
    std::optional<std::string> Language() override { return Settings::Language(); }
};

} // namespace

void WireLocalization()
{
    Localization::LocalizationManager::SetLanguageSetting(std::make_shared<SettingsLanguage>());
    ContentLanguage::SetUnknownTextProvider([] { return Localization::Strings::unknown.Format(); });
    Settings::SetDeviceLanguageProvider([] { return Localization::LocalizationManager::LocalLanguageCode(); });
}

void UnwireLocalization()
{
    Localization::LocalizationManager::SetLanguageSetting(nullptr);
    ContentLanguage::SetUnknownTextProvider(nullptr);
    Settings::SetDeviceLanguageProvider(nullptr);
}

} // namespace Zenvar::App
