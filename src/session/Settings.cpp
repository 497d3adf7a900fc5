/*
 * Reads and writes the settings of the app through two key-value stores, a plain one and a
 * protected one for the device id and the session token. The flag and text accessors go to the
 * store on each call, and some of their keys carry the name of the current remote environment.
 * Volumes and the lists a session delivers live in the loaded instance instead: LoadAsync fills
 * the volumes and starts listening, OnSessionBegin fills the lists, and Unload stops listening.
 * Setters store first and then tell others, by a signal or a hook, where a change has to take
 * effect at once.
 */
#include "session/Settings.h"

#include "core/JsonDateTime.h"
#include "platform/engine/Debug.h"
#include "platform/tasks/Tasks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

namespace Zenvar
{

namespace
{
// These strings are the names that values are stored under. Changing one cuts the app off from the
// values already saved on devices.
constexpr const char* PrefsLanguage = "Zenvar.Language";
constexpr const char* PrefMusicVolume = "Zenvar.Audio.MusicVolume";
constexpr const char* PrefSoundVolume = "Zenvar.Audio.SoundVolume";
constexpr const char* PrefLastActivityOpen = "Zenvar.Activity.LastOpen";
constexpr const char* PrefsContentLanguages = "Zenvar.ContentLanguages";
// The three login names, and the first run, rating, first purchase and review prompt names below,
// pass through GetEnvironmentLocalSetting before use, so the store never sees them in this short
// form.
constexpr const char* PrefsUserId = "Login.UserId";
constexpr const char* PrefsSessionToken = "Login.SessionToken";
constexpr const char* PrefsUsername = "Login.Username";
constexpr const char* PrefsFirstRun = "FirstRun";
constexpr const char* PrefsRatedTheApp = "RatedTheApp";
constexpr const char* PrefsFirstIapPurchase = "FirstIapPurchase";
// Used as it stands, without the environment in the key, so one map serves whichever environment
// is selected.
constexpr const char* PrefsLimitedItemPurchases = "Shop.LimitedItemPurchases";
constexpr const char* PrefsLastStoreReviewPromptTimestamp = "LastStoreReviewPromptTimestamp";
constexpr const char* PrefsRemoteEnvironment = "Zenvar.RemoteEnvironment";
constexpr const char* PrefsDeviceId = "Zenvar.DeviceId";
constexpr const char* PrefsUsePassthroughVideoPreset = "Zenvar.UsePassthroughVideoPreset";
constexpr const char* PrefsShownPushNotificationsPrompt = "Zenvar.ShownPushNotificationsPrompt";
constexpr const char* PrefsShownSafetyPopupInVw = "Zenvar.VwSafetyPopupShown";
constexpr const char* PrefsShownSafetyPopupInFeed = "Zenvar.VwFeedSafetyPopupShown";
constexpr const char* PrefsShownSafetyPopupInInbox = "Zenvar.InboxSafetyPopupShown";
constexpr const char* PrefsShownSafetyPopupToVoiceHost = "Zenvar.VoiceHostSafetyPopupShown";
constexpr const char* PrefsShownSafetyPopupToVoiceSpeaker = "Zenvar.VoiceSpeakerSafetyPopupShown";
constexpr const char* PrefsDisableClientValidation = "Zenvar.Developer.NoClientValidation";
constexpr const char* PrefsAllowRecordingGesture = "Zenvar.Developer.AllowRecordingGesture";
constexpr const char* PrefsDisableImageLoading = "Zenvar.Developer.DisableImageLoading";
constexpr const char* PrefsHiddenSpectator = "Zenvar.Developer.HiddenSpectator";
constexpr const char* PrefsBatterySaver = "Zenvar.Performance.BatterySaver";
constexpr const char* PrefsRenderScale = "Zenvar.Performance.RenderScale";

// Guards the two hooks below, which may be set on one thread and read on another.
std::mutex s_hookMutex;
std::function<void(bool)> s_imageLoadingSwitch;
std::function<std::string()> s_deviceLanguage;

// A missing key reads as false, and so does a stored integer other than 1.
bool GetFlag(const std::string& key)
{
    return Settings::Store()->GetInt(key, 0) == 1;
}
void SetFlag(const std::string& key, bool value)
{
    Settings::Store()->SetInt(key, value ? 1 : 0);
}
std::string GetText(const std::string& key)
{
    return Settings::Store()->GetString(key, "");
}
void SetText(const std::string& key, const std::string& value)
{
    Settings::Store()->SetString(key, value);
}

// An absent secret and a stored empty one look the same to callers, which is why the login checks
// test for empty text.
std::string GetSecret(const std::string& key)
{
    return Settings::Secrets()->GetString(key).value_or("");
}
void SetSecret(const std::string& key, const std::string& value)
{
    Settings::Secrets()->SetString(key, value);
}

// Limits a volume to the range 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Asks the installed provider first and falls back to the LANG variable, then to "en". The
// provider's answer is returned as it is, without the length check made on LANG.
std::string DeviceLanguage()
{
    {
        std::lock_guard lock(s_hookMutex);
        // The provider runs while the lock is held, so it must not call anything that takes
        // s_hookMutex, such as SetDeviceLanguageProvider.
        if (s_deviceLanguage)
            return s_deviceLanguage();
    }
    const char* lang = std::getenv("LANG");
    // A LANG of "de_DE.UTF-8" gives "de"; a LANG of "C" is one letter long, fails the length check
    // and gives "en".
    std::string code = lang ? std::string(lang).substr(0, 2) : "en";
    return code.size() == 2 ? code : "en";
}

// The order in which the settings screen lists texts: letters compare without case
// first, and only texts that differ in case alone put the lower-case one first, as
// a culture-aware order of the device does for the Latin texts the server sends.
bool DisplayOrderLess(const std::string& a, const std::string& b)
{
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    auto fold = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
    // Comparing in both directions tells "less", "greater" and "equal apart from case" apart. When
    // neither holds, the texts have the same length, so the loop below can index both with one
    // counter.
    const bool foldedLess = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                         [&](char x, char y) { return fold(x) < fold(y); });
    const bool foldedGreater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) { return fold(x) < fold(y); });
    if (foldedLess || foldedGreater)
        return foldedLess;
    // Same letters: lower case sorts before upper case at the first difference.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::islower(static_cast<unsigned char>(a[i])) != 0;
    // Identical texts must not be less than each other, or the sort would get an invalid ordering.
    // For "apple" and "Apple" the loop has already answered at index 0: true in this order, false
    // when swapped.
    return false;
}

} // namespace

std::shared_ptr<Storage::KeyValueStore> Settings::Store()
{
    return Storage::KeyValueStore::Default();
}
std::shared_ptr<Storage::ProtectedStore> Settings::Secrets()
{
    return Storage::ProtectedStore::Default();
}
Task<> Settings::FlushAsync()
{
    return Store()->Flush();
}

// Gives the volume accessors their instance and throws when there is none, so volumes can be used
// only while an instance exists. The settings read straight from the store don't need one.
Settings& Settings::Loaded()
{
    auto* instance = Instance();
    if (!instance)
        throw NullReferenceException();
    return *instance;
}

// Scopes a key to the current environment: "Login.UserId" under "Production" becomes
// "Zenvar.Production.Login.UserId". Each environment thus keeps its own login and flags.
std::string Settings::GetEnvironmentLocalSetting(const std::string& name)
{
    return "Zenvar." + RemoteEnvironment() + "." + name;
}

// ---- texts ----
std::string Settings::Language()
{
    return GetText(PrefsLanguage);
}
void Settings::SetLanguage(const std::string& value)
{
    SetText(PrefsLanguage, value);
}
std::string Settings::RemoteEnvironment()
{
    // A stored empty name would scope keys as "Zenvar..X", apart from every real
    // environment: it reads as the default.
    auto name = Store()->GetString(PrefsRemoteEnvironment, "Production");
    return name.empty() ? std::string("Production") : name;
}
// Scoped keys are built on each call, so the next read of a login value already uses the new
// environment. Values of the previous one stay stored and come back when it is selected again.
void Settings::SetRemoteEnvironment(const std::string& value)
{
    SetText(PrefsRemoteEnvironment, value);
}
// Kept in the protected store under an unscoped key, so the id stays the same when the environment
// changes.
std::string Settings::DeviceId()
{
    return GetSecret(PrefsDeviceId);
}
void Settings::SetDeviceId(const std::string& value)
{
    SetSecret(PrefsDeviceId, value);
}
std::string Settings::LoginUserId()
{
    return GetText(GetEnvironmentLocalSetting(PrefsUserId));
}
void Settings::SetLoginUserId(const std::string& value)
{
    SetText(GetEnvironmentLocalSetting(PrefsUserId), value);
}
// The token is both protected and scoped to the environment, while the user id and username beside
// it go to the plain store.
std::string Settings::LoginSessionToken()
{
    return GetSecret(GetEnvironmentLocalSetting(PrefsSessionToken));
}
void Settings::SetLoginSessionToken(const std::string& value)
{
    SetSecret(GetEnvironmentLocalSetting(PrefsSessionToken), value);
}
std::string Settings::LoginUsername()
{
    return GetText(GetEnvironmentLocalSetting(PrefsUsername));
}
void Settings::SetLoginUsername(const std::string& value)
{
    SetText(GetEnvironmentLocalSetting(PrefsUsername), value);
}

// ---- flags ----
bool Settings::FirstRunReported()
{
    return GetFlag(GetEnvironmentLocalSetting(PrefsFirstRun));
}
void Settings::SetFirstRunReported(bool v)
{
    SetFlag(GetEnvironmentLocalSetting(PrefsFirstRun), v);
}
bool Settings::PurchasedFirstIap()
{
    return GetFlag(GetEnvironmentLocalSetting(PrefsFirstIapPurchase));
}
void Settings::SetPurchasedFirstIap(bool v)
{
    SetFlag(GetEnvironmentLocalSetting(PrefsFirstIapPurchase), v);
}
bool Settings::RatedTheApp()
{
    return GetFlag(GetEnvironmentLocalSetting(PrefsRatedTheApp));
}
void Settings::SetRatedTheApp(bool v)
{
    SetFlag(GetEnvironmentLocalSetting(PrefsRatedTheApp), v);
}
// From here on the flag keys are unscoped: a prompt or popup shown in one environment counts as
// shown in the others.
bool Settings::ShownPushNotificationsPrompt()
{
    return GetFlag(PrefsShownPushNotificationsPrompt);
}
void Settings::SetShownPushNotificationsPrompt(bool v)
{
    SetFlag(PrefsShownPushNotificationsPrompt, v);
}
bool Settings::ShownSafetyPopupInVw()
{
    return GetFlag(PrefsShownSafetyPopupInVw);
}
void Settings::SetShownSafetyPopupInVw(bool v)
{
    SetFlag(PrefsShownSafetyPopupInVw, v);
}
bool Settings::ShownSafetyPopupInFeed()
{
    return GetFlag(PrefsShownSafetyPopupInFeed);
}
void Settings::SetShownSafetyPopupInFeed(bool v)
{
    SetFlag(PrefsShownSafetyPopupInFeed, v);
}
bool Settings::ShownSafetyPopupInInbox()
{
    return GetFlag(PrefsShownSafetyPopupInInbox);
}
void Settings::SetShownSafetyPopupInInbox(bool v)
{
    SetFlag(PrefsShownSafetyPopupInInbox, v);
}
bool Settings::ShownSafetyPopupToVoiceHost()
{
    return GetFlag(PrefsShownSafetyPopupToVoiceHost);
}
void Settings::SetShownSafetyPopupToVoiceHost(bool v)
{
    SetFlag(PrefsShownSafetyPopupToVoiceHost, v);
}
bool Settings::ShownSafetyPopupToVoiceSpeaker()
{
    return GetFlag(PrefsShownSafetyPopupToVoiceSpeaker);
}
void Settings::SetShownSafetyPopupToVoiceSpeaker(bool v)
{
    SetFlag(PrefsShownSafetyPopupToVoiceSpeaker, v);
}

bool Settings::AllowRecordingGesture()
{
    return GetFlag(PrefsAllowRecordingGesture);
}
void Settings::SetAllowRecordingGesture(bool v)
{
    SetFlag(PrefsAllowRecordingGesture, v);
    // Sent after the store is written, so a listener that reads the setting back sees the new
    // value. It is sent even when the value did not change, unlike the volume signals.
    Signal<>::Dispatch(Signals::DeveloperSettingChanged{});
}
bool Settings::UsePassthroughVideoPreset()
{
    return GetFlag(PrefsUsePassthroughVideoPreset);
}
void Settings::SetUsePassthroughVideoPreset(bool v)
{
    SetFlag(PrefsUsePassthroughVideoPreset, v);
    Signal<>::Dispatch(Signals::DeveloperSettingChanged{});
}
bool Settings::HiddenSpectator()
{
    return GetFlag(PrefsHiddenSpectator);
}
void Settings::SetHiddenSpectator(bool v)
{
    SetFlag(PrefsHiddenSpectator, v);
    Signal<>::Dispatch(Signals::DeveloperSettingChanged{});
}
void Settings::SetDisableClientValidation(bool v)
{
    SetFlag(PrefsDisableClientValidation, v);
    Signal<>::Dispatch(Signals::DeveloperSettingChanged{});
}
bool Settings::DisableImageLoading()
{
    return GetFlag(PrefsDisableImageLoading);
}
// Stores the flag and hands it to the installed switch directly; no signal is dispatched for this
// setting.
void Settings::SetDisableImageLoading(bool v)
{
    SetFlag(PrefsDisableImageLoading, v);
    // The hook is copied under the lock and called after its release, so it may itself call code
    // that takes s_hookMutex, and a slow hook holds up no other thread.
    std::function<void(bool)> setSwitch;
    {
        std::lock_guard lock(s_hookMutex);
        setSwitch = s_imageLoadingSwitch;
    }
    if (setSwitch)
        setSwitch(v);
}
// Installing a switch does not call it. It hears the stored value from LoadAsync, so it has to be
// in place before that runs, or it waits for the next SetDisableImageLoading.
void Settings::SetImageLoadingSwitch(std::function<void(bool)> setSwitch)
{
    std::lock_guard lock(s_hookMutex);
    s_imageLoadingSwitch = std::move(setSwitch);
}

bool Settings::BatterySaver()
{
    return GetFlag(PrefsBatterySaver);
}
void Settings::SetBatterySaver(bool v)
{
    SetFlag(PrefsBatterySaver, v);
    Signal<>::Dispatch(Signals::PerformanceSettingChanged{});
}
Zenvar::RenderScale Settings::RenderScale()
{
    // Accepts the name or the number as text for Low and Medium. A missing key, "High" and unknown
    // text end up as High.
    auto text = Store()->GetString(PrefsRenderScale, "High");
    if (text == "Low" || text == "0")
        return RenderScale::Low;
    if (text == "Medium" || text == "1")
        return RenderScale::Medium;
    return RenderScale::High;
}
void Settings::SetRenderScale(Zenvar::RenderScale v)
{
    // Writes the name, never the number, so a value read as "0" turns into "Low" once it is set
    // again.
    SetText(PrefsRenderScale, v == RenderScale::Low ? "Low" : v == RenderScale::Medium ? "Medium" : "High");
    Signal<>::Dispatch(Signals::PerformanceSettingChanged{});
}

// ---- volumes ----
float Settings::MusicVolume()
{
    return Loaded()._musicVolume;
}
void Settings::SetMusicVolume(float value)
{
    auto& self = Loaded();
    // Clamping comes before the comparison, so that a request for 1.5 at full volume counts as no
    // change and neither writes nor signals.
    value = Clamp01(value);
    if (value == self._musicVolume)
        return;
    // The field and the store are both updated before the signal, so a listener reads the same
    // volume from either.
    self._musicVolume = value;
    Store()->SetFloat(PrefMusicVolume, value);
    Signal<>::Dispatch(Signals::MusicVolumeChanged(value));
}
float Settings::SoundVolume()
{
    return Loaded()._soundVolume;
}
void Settings::SetSoundVolume(float value)
{
    auto& self = Loaded();
    value = Clamp01(value);
    if (value == self._soundVolume)
        return;
    self._soundVolume = value;
    Store()->SetFloat(PrefSoundVolume, value);
    Signal<>::Dispatch(Signals::SoundVolumeChanged(value));
}
float Settings::VideoVolume()
{
    return Loaded()._videoVolume;
}
// Works like the other two volumes but writes nothing to the store: the value lasts as long as the
// instance, and LoadAsync sets it back to the default.
void Settings::SetVideoVolume(float value)
{
    auto& self = Loaded();
    value = Clamp01(value);
    if (value == self._videoVolume)
        return;
    self._videoVolume = value;
    Signal<>::Dispatch(Signals::VideoVolumeChanged(value));
}

// ---- content languages ----
std::vector<std::string> Settings::ContentLanguages()
{
    auto text = GetText(PrefsContentLanguages);
    std::vector<std::string> out;
    // Without this return, the loop would turn empty text into a list holding one empty code.
    if (text.empty())
        return out;
    size_t start = 0;
    for (;;)
    {
        auto comma = text.find(',', start);
        // Takes the text up to the next comma, or the rest when there is none. "en,de" gives "en"
        // with start moving to 3, then "de" and the return.
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}
// Joins the codes with commas, the form that ContentLanguages splits again, so a code must not
// contain a comma. An empty list is stored as empty text and reads back as empty.
void Settings::SetContentLanguages(const std::vector<std::string>& codes)
{
    std::string text;
    for (size_t i = 0; i < codes.size(); ++i)
        text += (i ? "," : "") + codes[i];
    SetText(PrefsContentLanguages, text);
}

void Settings::UpdateSelectedContentLanguages(std::vector<ContentLanguage> languages)
{
    std::vector<std::string> codes;
    // The codes are collected before the list is moved into the member, since it can't be relied
    // on afterwards.
    for (const auto& l : languages)
        codes.push_back(l.Code());
    _selectedContentLanguages = std::move(languages);
    SetContentLanguages(codes);
}

// Picks the selection in order of preference: the stored codes, else the device language if the
// server offers it, else "en". The result therefore has at least one entry. The fallback is not
// written to the store, so a later call can choose differently.
std::vector<ContentLanguage> Settings::LoadContentLanguages() const
{
    std::vector<ContentLanguage> out;
    for (auto& code : ContentLanguages())
        out.emplace_back(code);
    if (!out.empty())
        return out;
    auto device = DeviceLanguage();
    // Counts as not offered while no list of available languages has been received, which leads to
    // "en".
    bool offered = _availableContentLanguages &&
                   std::any_of(_availableContentLanguages->begin(), _availableContentLanguages->end(),
                               [&](const ContentLanguage& l) { return l.Code() == device; });
    out.emplace_back(offered ? device : "en");
    return out;
}

// Replaces the source that DeviceLanguage asks first; passing an empty function brings back the
// LANG lookup.
void Settings::SetDeviceLanguageProvider(std::function<std::string()> provider)
{
    std::lock_guard lock(s_hookMutex);
    s_deviceLanguage = std::move(provider);
}

// ---- dates ----
std::string Settings::FormatRoundTrip(const DateTime& value)
{
    char text[40];
    // The fraction is the count of ticks within the second, padded to seven digits: 12 ticks are
    // written as ".0000012". The padding gives the fixed length of 27 characters that
    // ParseRoundTrip expects.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", value.Year(), value.Month(),
                  value.Day(), value.Hour(), value.Minute(), value.Second(),
                  static_cast<long long>(value.Ticks() % DateTime::TicksPerSecond));
    std::string out = text;
    // Only a UTC value gets the suffix. Other kinds are written without one, and their kind is
    // lost on reading.
    if (value.Kind() == DateTimeKind::Utc)
        out += "Z";
    return out;
}

std::optional<DateTime> Settings::ParseRoundTrip(const std::string& text)
{
    int y, mo, d, h, mi, s;
    long long fraction;
    char tail[8] = {};
    int consumed = 0;
    // The seven fields must match and must use exactly 27 characters. The %n count is not part of
    // sscanf's result, so it is checked apart: it rejects a short field, as in "2024-3-05", which
    // the widths alone would let through.
    if (text.size() < 27 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%7lld%n", &y, &mo, &d, &h, &mi, &s, &fraction,
                    &consumed) != 7 ||
        consumed != 27)
        return std::nullopt;
    std::string rest = text.substr(27);
    (void)tail;
    try
    {
        // An ArgumentException raised for impossible fields is caught below and gives an empty
        // result, so callers deal with one kind of failure.
        DateTime base(y, mo, d, h, mi, s, rest == "Z" ? DateTimeKind::Utc : DateTimeKind::Unspecified);
        // Seven fraction digits are whole ticks, so they can be added without scaling.
        DateTime value(base.Ticks() + fraction, base.Kind());
        if (rest.empty() || rest == "Z")
            return value;
        int oh, om;
        char sign;
        // What remains must be an offset of six characters such as "+02:00".
        if (rest.size() != 6 || std::sscanf(rest.c_str(), "%c%2d:%2d", &sign, &oh, &om) != 3 ||
            (sign != '+' && sign != '-'))
            return std::nullopt;
        // The offset is how far the written time is ahead of UTC, so it is subtracted: 12:00 with
        // "+02:00" is 7200 seconds ahead and becomes 10:00 UTC, then local time.
        int64_t offset = (oh * 3600LL + om * 60LL) * DateTime::TicksPerSecond * (sign == '+' ? 1 : -1);
        return DateTime(value.Ticks() - offset, DateTimeKind::Utc).ToLocalTime();
    }
    catch (const ArgumentException&)
    {
        return std::nullopt;
    }
}

DateTime Settings::LastActivityTabOpen()
{
    auto parsed = ParseRoundTrip(GetText(PrefLastActivityOpen));
    // Text that was never stored or can't be parsed reads as the Unix epoch, so activity after
    // 1970 counts as newer than the last visit.
    if (!parsed)
        return DateTime::UnixEpoch();
    return parsed->ToLocalTime();
}
void Settings::SetLastActivityTabOpen(const DateTime& value)
{
    // Converted to UTC so that the stored moment doesn't shift when the device changes its time
    // zone; the getter converts back to local time.
    SetText(PrefLastActivityOpen, FormatRoundTrip(value.ToUniversalTime()));
}

int32_t Settings::LastStoreReviewPromptTimestamp()
{
    // Seconds since the Unix epoch, kept per environment; 0 means that nothing was stored.
    return Store()->GetInt(GetEnvironmentLocalSetting(PrefsLastStoreReviewPromptTimestamp), 0);
}
void Settings::SetLastStoreReviewPromptTimestamp(int32_t value)
{
    Store()->SetInt(GetEnvironmentLocalSetting(PrefsLastStoreReviewPromptTimestamp), value);
}
DateTime Settings::LastStoreReviewPromptTime()
{
    return DateTime::UnixEpoch().AddSeconds(LastStoreReviewPromptTimestamp());
}
void Settings::SetLastStoreReviewPromptTime(const DateTime& value)
{
    auto ticks = value.Ticks() - DateTime::UnixEpochTicks;
    // Division drops the part below a second, so a time 1.9 seconds after the epoch is stored as
    // 1.
    SetLastStoreReviewPromptTimestamp(static_cast<int32_t>(ticks / DateTime::TicksPerSecond));
}

// Checks that a user id and a token are stored, without asking the server whether they are still
// accepted. IsUserLoggedIn makes the same kind of check with the username in place of the id.
bool Settings::HasValidLoginInfo()
{
    return !LoginUserId().empty() && !LoginSessionToken().empty();
}
bool Settings::IsUserLoggedIn() const
{
    return !LoginUsername().empty() && !LoginSessionToken().empty();
}

// ---- limited offers ----
std::string Settings::GetLimitedItemKey(const std::string& collectionId, int sectionIndex, int offerIndex)
{
    // Collection "summer", section 0 and offer 2 give "item_summer_0_2". The saved map uses this
    // text as its key, so a change of format hides earlier purchases.
    return "item_" + collectionId + "_" + std::to_string(sectionIndex) + "_" + std::to_string(offerIndex);
}

std::map<std::string, DateTime> Settings::LimitedItemPurchases()
{
    std::map<std::string, DateTime> out;
    auto text = Store()->GetString(PrefsLimitedItemPurchases, "");
    if (text.empty())
        return out;
    // A damaged map reads as empty (and is logged) rather than failing its readers for good.
    try
    {
        auto json = nlohmann::json::parse(text);
        // Valid JSON of another shape, such as an array, is thrown into the same handler as text
        // that doesn't parse.
        if (!json.is_object())
            throw std::invalid_argument("not an object");
        for (auto it = json.begin(); it != json.end(); ++it)
            out.emplace(it.key(), it.value().get<JsonDateTime>().ToDateTime());
    }
    catch (const std::exception& e)
    {
        Engine::Debug::LogWarning(
            std::string("Settings: the stored limited purchases are damaged and read as "
                        "empty: ") +
            e.what());
        // Entries read before the faulty one are already in the map; clearing them makes the
        // result empty as a whole instead of partial.
        out.clear();
    }
    return out;
}

void Settings::SetLimitedItemPurchases(const std::optional<std::map<std::string, DateTime>>& purchases)
{
    // No map at all removes the key, whereas an empty map is stored as "{}". Both read back as
    // empty.
    if (!purchases)
    {
        Store()->DeleteKey(PrefsLimitedItemPurchases);
        return;
    }
    // Starts as an object because a default json value is null, which an empty map would dump as
    // "null" and the reader would report as damaged.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, date] : *purchases)
        json[key] = JsonDateTime::FromDateTime(date);
    SetText(PrefsLimitedItemPurchases, json.dump());
}

void Settings::SaveLimitedItemPurchase(const std::string& collectionId, int sectionIndex, int offerIndex)
{
    // The whole map is read, changed and written back. Buying the same offer again replaces its
    // date, and after a damaged map only the new purchase remains.
    auto map = LimitedItemPurchases();
    map.insert_or_assign(GetLimitedItemKey(collectionId, sectionIndex, offerIndex), DateTime::Now());
    SetLimitedItemPurchases(map);
}

std::optional<DateTime> Settings::GetLimitedItemPurchaseDateTime(const std::string& collectionId,
                                                                 int sectionIndex, int offerIndex)
{
    auto map = LimitedItemPurchases();
    auto it = map.find(GetLimitedItemKey(collectionId, sectionIndex, offerIndex));
    // No value means that no purchase of this offer is recorded.
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

// Forgets the login of the current environment, the limited purchases and the safety popup flags.
// The device id, language, volumes and the logins of other environments stay. The environment must
// therefore not be switched before this call if the old login is the one to clear.
void Settings::ClearUserData()
{
    SetLoginUsername("");
    SetLoginSessionToken("");
    SetLoginUserId("");
    SetLimitedItemPurchases(std::nullopt);
    SetShownSafetyPopupInFeed(false);
    SetShownSafetyPopupInInbox(false);
    SetShownSafetyPopupInVw(false);
    SetShownSafetyPopupToVoiceHost(false);
    SetShownSafetyPopupToVoiceSpeaker(false);
}

// ---- lifecycle ----
Task<> Settings::LoadAsync(AsyncContext)
{
    // The fields are set directly because the setters would write the values back and dispatch
    // change signals during loading. A volume that was never stored starts at full.
    _musicVolume = Store()->GetFloat(PrefMusicVolume, 1.0f);
    _soundVolume = Store()->GetFloat(PrefSoundVolume, 1.0f);
    _videoVolume = DefaultVideoVolume;
    {
        std::function<void(bool)> setSwitch;
        {
            std::lock_guard lock(s_hookMutex);
            setSwitch = s_imageLoadingSwitch;
        }
        // Applies the stored choice at startup, since the switch doesn't read the setting itself.
        if (setSwitch)
            setSwitch(DisableImageLoading());
    }
    // Registered through a member so that Unload can remove the same listener.
    Signal<>::AddListener(_onSessionBegin);
    return Tasks::CompletedTask();
}

void Settings::Unload()
{
    Store()->Flush();
    Signal<>::RemoveListener(_onSessionBegin);
}

// Copies what the settings need out of the session metadata, whose tables are kept alive for the
// dispatch only. A signal without user metadata leaves the earlier values in place.
void Settings::OnSessionBegin(const Signals::SessionBegin& signal)
{
    const auto* metadata = signal.UserSessionMetaData;
    if (!metadata)
        return;
    _showEnablePinWarning = metadata->ShowEnablePinWarning();
    _pinEnabled = metadata->PinEnabled();
    std::vector<ContentLanguage> available;
    // A null code becomes an empty one here, while null notification and privacy records below are
    // skipped.
    if (auto codes = metadata->AvailableContentLanguages())
        for (const auto* code : *codes)
            available.emplace_back(code ? code->str() : std::string());
    std::stable_sort(available.begin(), available.end(),
                     [](const ContentLanguage& a, const ContentLanguage& b) { return a.Code() < b.Code(); });
    // Has to be stored before the next line, because LoadContentLanguages checks the device
    // language against this list.
    _availableContentLanguages = std::move(available);
    _selectedContentLanguages = LoadContentLanguages();

    std::vector<NotificationSettingPtr> notifications;
    if (auto records = metadata->NotificationSettings())
        for (const auto* record : *records)
            if (record)
                notifications.push_back(std::make_shared<NotificationSetting>(*record));
    // Sorted by display name for the settings screen; the stable sort keeps the server's order for
    // equal names.
    std::stable_sort(notifications.begin(), notifications.end(),
                     [](const NotificationSettingPtr& a, const NotificationSettingPtr& b)
                     { return DisplayOrderLess(a->DisplayName(), b->DisplayName()); });
    _notificationSettings = std::move(notifications);

    // Privacy settings keep the order in which the server sent them, and absent texts become empty
    // strings. The list is built aside and then replaces the old one, so nothing from an earlier
    // session remains.
    std::vector<PrivacySetting> privacy;
    if (auto records = metadata->PrivacySettings())
        for (const auto* record : *records)
        {
            if (!record)
                continue;
            PrivacySetting setting;
            setting.Identifier = record->Identifier() ? record->Identifier()->str() : std::string();
            setting.Type = record->Type();
            setting.Display = record->Display() ? record->Display()->str() : std::string();
            setting.Value = record->Value() ? record->Value()->str() : std::string();
            privacy.push_back(std::move(setting));
        }
    _privacySettings = std::move(privacy);
}

} // namespace Zenvar
