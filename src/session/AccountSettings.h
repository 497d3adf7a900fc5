#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "protocol/generated/fbs.user_generated.h"
#include "session/NotificationSetting.h"
#include "session/SessionSignals.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// The settings the server keeps for the account rather than the device: the
// push-notification and privacy settings and the safety-lock PIN. Their values
// for the running session come with every session begin; the operations change
// them on the server. Nothing here is written to the device's store.
class AccountSettings final : public Module<AccountSettings>, public IModule
{
public:
    // A privacy setting as the server sent it.
    struct PrivacySetting
    {
        std::string Identifier;
        fbs::user::SettingType Type = fbs::user::SettingType::Bool;
        std::string Display;
        std::string Value;
    };
    using NotificationSettingPtr = std::shared_ptr<NotificationSetting>;

    bool PinEnabled() const { return _pinEnabled; }
    bool ShowEnablePinWarning() const { return _showEnablePinWarning; }
    // Sorted by display name; none before the first session begins.
    const std::optional<std::vector<NotificationSettingPtr>>& NotificationSettings() const
    {
        return _notificationSettings;
    }
    // In the server's order; none before the first session begins.
    const std::optional<std::vector<PrivacySetting>>& PrivacySettings() const { return _privacySettings; }

    // Each takes the caller's context; an error reply fails the task with
    // RequestErrorException, a session that is not connected or a cancelled context
    // with AsyncCancelException, and the state is then unchanged.
    Task<bool> EnablePinLockAsync(AsyncContext ctx, std::string pin);
    // False, and nothing changes, when the server says the PIN is wrong.
    Task<bool> DisablePinLockAsync(AsyncContext ctx, std::string pin);
    Task<bool> AuthPinAsync(AsyncContext ctx, std::string pin);
    // Asks the server to reset a forgotten PIN by e-mail.
    Task<bool> DisableLostPinAsync(AsyncContext ctx);
    // Sends the privacy settings back as they came and the given notification
    // settings (without their display texts). Fails without sending before the
    // first session begins.
    Task<> SetSettingsAsync(AsyncContext ctx, std::vector<NotificationSettingPtr> notificationSettings);
    // Logs the stored login out on the server (it neither clears the stored login
    // nor stops the session). Fails without sending when no login is stored.
    Task<bool> LogoutUserAsync(AsyncContext ctx);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
    void OnSessionBegin(const Signals::SessionBegin& signal);

    bool _pinEnabled = false;
    bool _showEnablePinWarning = false;
    std::optional<std::vector<NotificationSettingPtr>> _notificationSettings;
    std::optional<std::vector<PrivacySetting>> _privacySettings;
    SignalDelegate<Signals::SessionBegin> _onSessionBegin{this, &AccountSettings::OnSessionBegin};
};

// The analytics manager, as far as the account's logout asks; registered as a
// module interface by the analytics subsystem.
class IAnalyticsLogout
{
public:
    virtual ~IAnalyticsLogout() = default;
    virtual void Logout() = 0;
};

} // namespace Zenvar
