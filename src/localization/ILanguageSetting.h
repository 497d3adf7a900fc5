#pragma once

#include <optional>
#include <string>

namespace Zenvar::Localization
{

// The stored language choice (the settings' language code). The localization module
// reads it when it loads; nothing stored means the device's language.
class ILanguageSetting
{
public:
    virtual ~ILanguageSetting() = default;
    virtual std::optional<std::string> Language() = 0;
};

} // namespace Zenvar::Localization
