#pragma once

#include <string>

namespace Zenvar::Localization
{

// The platform service that names the device's culture ("en-US"); empty when the
// device names none.
class ILocaleProvider
{
public:
    virtual ~ILocaleProvider() = default;
    virtual std::string GetCultureName() = 0;
};

} // namespace Zenvar::Localization
