#pragma once

#include "localization/ILocaleProvider.h"
#include "localization/SystemLanguage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::Localization
{

// The device culture on this desktop build: the environment's LC_ALL, LC_MESSAGES
// or LANG, the first that is set and not empty ("pt_BR.UTF-8" names pt-BR; C and
// POSIX name no culture).
class EnvironmentLocaleProvider final : public ILocaleProvider
{
public:
    std::string GetCultureName() override;
    // The culture name of one POSIX locale value: "de_DE.UTF-8@euro" gives "de-DE".
    static std::string FromPosixLocale(std::string_view value);
};

// The device's culture name and language, from a replaceable provider (the
// environment by default).
class DeviceLocale
{
public:
    static std::shared_ptr<ILocaleProvider> Provider();
    // Null puts the environment back.
    static void SetProvider(std::shared_ptr<ILocaleProvider> provider);

    static std::string CultureName();
    // The engine's language of the device culture (Unknown when it names none).
    static Localization::SystemLanguage SystemLanguage();
};

} // namespace Zenvar::Localization
