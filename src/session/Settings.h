#pragma once

#include "core/DateTime.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "core/Signal.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/AccountSettings.h"
#include "session/ContentLanguage.h"
#include "session/NotificationSetting.h"
#include "session/SessionSignals.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

enum class RenderScale
{
    Low = 0,
    Medium = 1,
    High = 2,
};

// Everything the client remembers on the device between runs, in the persisted
// key-value store; the session token and the device id sealed in the protected
// storage. Most members are static and reach the store directly, so they work before
// the module loads; the volumes and the session-derived state need the loaded module.
// Writes are durable once FlushAsync's task completes.
class Settings final : public Module<Settings>, public IModule
{
public:
    static constexpr float DefaultVideoVolume = 0.0f;

    // The stores behind the settings: KeyValueStore::Default() and ProtectedStore::Default().
    static std::shared_ptr<Storage::KeyValueStore> Store();
    static std::shared_ptr<Storage::ProtectedStore> Secrets();
    // Completes when every write made so far is durable.
    static Task<> FlushAsync();

    // ---- session-derived state (instance) ----
    bool ShowEnablePinWarning() const { return _showEnablePinWarning; }
    bool PinEnabled() const { return _pinEnabled; }
    const std::optional<std::vector<ContentLanguage>>& AvailableContentLanguages() const
    {
        return _availableContentLanguages;
    }
    const std::optional<std::vector<ContentLanguage>>& SelectedContentLanguages() const
    {
        return _selectedContentLanguages;
    }
    // The account's notification settings, sorted by display name, and its privacy
    // settings in the server's order; none before the first session begins. The
    // notification objects are shared: the settings screen edits them before it
    // sends them back.
    using NotificationSettingPtr = std::shared_ptr<NotificationSetting>;
    using PrivacySetting = AccountSettings::PrivacySetting;
    const std::optional<std::vector<NotificationSettingPtr>>& NotificationSettings() const
    {
        return _notificationSettings;
    }
    const std::optional<std::vector<PrivacySetting>>& PrivacySettings() const { return _privacySettings; }
    void UpdateSelectedContentLanguages(std::vector<ContentLanguage> languages);
    bool IsUserLoggedIn() const;

    // ---- texts (an empty text is no value) ----
    static std::string Language();
    static void SetLanguage(const std::string& value);
    static std::string RemoteEnvironment();
    static void SetRemoteEnvironment(const std::string& value);
    static std::string DeviceId();
    static void SetDeviceId(const std::string& value);
    static std::string LoginUserId();
    static void SetLoginUserId(const std::string& value);
    static std::string LoginSessionToken();
    static void SetLoginSessionToken(const std::string& value);
    static std::string LoginUsername();
    static void SetLoginUsername(const std::string& value);

    // ---- flags, stored as 1 and 0 ----
    static bool FirstRunReported();
    static void SetFirstRunReported(bool value);
    static bool PurchasedFirstIap();
    static void SetPurchasedFirstIap(bool value);
    static bool RatedTheApp();
    static void SetRatedTheApp(bool value);
    static bool ShownPushNotificationsPrompt();
    static void SetShownPushNotificationsPrompt(bool value);
    static bool ShownSafetyPopupInVw();
    static void SetShownSafetyPopupInVw(bool value);
    static bool ShownSafetyPopupInFeed();
    static void SetShownSafetyPopupInFeed(bool value);
    static bool ShownSafetyPopupInInbox();
    static void SetShownSafetyPopupInInbox(bool value);
    static bool ShownSafetyPopupToVoiceHost();
    static void SetShownSafetyPopupToVoiceHost(bool value);
    static bool ShownSafetyPopupToVoiceSpeaker();
    static void SetShownSafetyPopupToVoiceSpeaker(bool value);

    // Developer switches: each set raises DeveloperSettingChanged.
    static bool AllowRecordingGesture();
    static void SetAllowRecordingGesture(bool value);
    static bool UsePassthroughVideoPreset();
    static void SetUsePassthroughVideoPreset(bool value);
    static bool HiddenSpectator();
    static void SetHiddenSpectator(bool value);
    // Always false: the stored value is never read, so ownership checks always run.
    static bool DisableClientValidation() { return false; }
    static void SetDisableClientValidation(bool value);
    // A set also goes to the picture service's switch (see SetImageLoadingSwitch).
    static bool DisableImageLoading();
    static void SetDisableImageLoading(bool value);
    // The picture service installs where DisableImageLoading is copied to.
    static void SetImageLoadingSwitch(std::function<void(bool)> setSwitch);

    // Performance options: each set raises PerformanceSettingChanged.
    static bool BatterySaver();
    static void SetBatterySaver(bool value);
    static Zenvar::RenderScale RenderScale();
    static void SetRenderScale(Zenvar::RenderScale value);

    // ---- volumes (the loaded module's), 0..1 ----
    static float MusicVolume();
    static void SetMusicVolume(float value);
    static float SoundVolume();
    static void SetSoundVolume(float value);
    static float VideoVolume();
    static void SetVideoVolume(float value);
    static bool IsMusicMuted() { return MusicVolume() < std::numeric_limits<float>::denorm_min(); }
    static void SetIsMusicMuted(bool muted) { SetMusicVolume(muted ? 0.0f : 1.0f); }
    static bool AreSoundEffectsMuted() { return SoundVolume() < std::numeric_limits<float>::denorm_min(); }
    static void SetAreSoundEffectsMuted(bool muted) { SetSoundVolume(muted ? 0.0f : 1.0f); }
    static bool AreVideosMuted() { return VideoVolume() < std::numeric_limits<float>::denorm_min(); }
    static void SetAreVideosMuted(bool muted) { SetVideoVolume(muted ? 0.0f : 1.0f); }

    // ---- the rest ----
    static std::vector<std::string> ContentLanguages();
    static void SetContentLanguages(const std::vector<std::string>& codes);
    static DateTime LastActivityTabOpen();
    static void SetLastActivityTabOpen(const DateTime& value);
    static int32_t LastStoreReviewPromptTimestamp();
    static void SetLastStoreReviewPromptTimestamp(int32_t value);
    static DateTime LastStoreReviewPromptTime();
    static void SetLastStoreReviewPromptTime(const DateTime& value);
    static bool HasValidLoginInfo();

    static void SaveLimitedItemPurchase(const std::string& collectionId, int sectionIndex, int offerIndex);
    static std::optional<DateTime> GetLimitedItemPurchaseDateTime(const std::string& collectionId,
                                                                  int sectionIndex, int offerIndex);
    static void ClearUserData();

    // The device's two-letter language code; installed by the localization module.
    static void SetDeviceLanguageProvider(std::function<std::string()> provider);

    // The date format "O" (round trip), as stored for LastActivityTabOpen.
    static std::string FormatRoundTrip(const DateTime& value);
    static std::optional<DateTime> ParseRoundTrip(const std::string& text);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
    void OnSessionBegin(const Signals::SessionBegin& signal);
    std::vector<ContentLanguage> LoadContentLanguages() const;

    static std::string GetEnvironmentLocalSetting(const std::string& name);
    static std::string GetLimitedItemKey(const std::string& collectionId, int sectionIndex, int offerIndex);
    static std::map<std::string, DateTime> LimitedItemPurchases();
    static void SetLimitedItemPurchases(const std::optional<std::map<std::string, DateTime>>& purchases);
    static Settings& Loaded();

    bool _showEnablePinWarning = false;
    bool _pinEnabled = false;
    std::optional<std::vector<ContentLanguage>> _availableContentLanguages;
    std::optional<std::vector<ContentLanguage>> _selectedContentLanguages;
    std::optional<std::vector<NotificationSettingPtr>> _notificationSettings;
    std::optional<std::vector<PrivacySetting>> _privacySettings;
    float _musicVolume = 1.0f;
    float _soundVolume = 1.0f;
    float _videoVolume = DefaultVideoVolume;
    SignalDelegate<Signals::SessionBegin> _onSessionBegin{this, &Settings::OnSessionBegin};
};

} // namespace Zenvar
