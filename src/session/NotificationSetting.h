#pragma once

#include "protocol/generated/fbs.user_generated.h"

#include <string>

namespace Zenvar
{

// One push-notification setting of the account: who may trigger that kind of
// notification. Shared: the settings screen changes the objects the account
// settings hold before it sends them.
class NotificationSetting
{
public:
    explicit NotificationSetting(const fbs::user::NotificationSetting& record);
    NotificationSetting(std::string identifier, fbs::user::NotificationSource source,
                        std::string displayName = {}, std::string example = {});

    const std::string& Identifier() const { return _identifier; }
    fbs::user::NotificationSource Source() const { return _source; }
    const std::string& DisplayName() const { return _displayName; }
    const std::string& Example() const { return _example; }
    // Settings whose identifier begins with "shop".
    bool IsFromShop() const;

    // FromEveryone when enabled, Off when not.
    NotificationSetting& SetEnabled(bool enabled);
    NotificationSetting& UpdateSource(fbs::user::NotificationSource source);

private:
    std::string _identifier;
    fbs::user::NotificationSource _source;
    std::string _displayName;
    std::string _example;
};

} // namespace Zenvar
