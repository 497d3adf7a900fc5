/*
 * Copies a previous application's stored preferences into Settings through a platform bridge.
 * Constructing a migration adopts the offered bridge and opens the preference file; Run then moves
 * the values over and sets the mark that ArePreferencesMigrated reads. The static readers all go
 * through Plugin(), so they throw until a migration has been constructed after the latest
 * SetPluginInstance.
 */
#include "session/AndroidMigration.h"

#include "platform/base/Exceptions.h"
#include "session/Settings.h"

#include <mutex>

namespace Zenvar
{

namespace
{
std::mutex s_pluginMutex;
// What the bridge class offers as its instance.
std::shared_ptr<IPreferencesPlugin> s_pluginInstance;
// The instance every migration uses once one has been obtained.
std::shared_ptr<IPreferencesPlugin> s_preferencesPlugin;
} // namespace

std::shared_ptr<IPreferencesPlugin> AndroidMigration::PluginInstance()
{
    std::lock_guard lock(s_pluginMutex);
    return s_pluginInstance;
}

void AndroidMigration::SetPluginInstance(std::shared_ptr<IPreferencesPlugin> plugin)
{
    std::lock_guard lock(s_pluginMutex);
    s_pluginInstance = std::move(plugin);
    // A new bridge replaces the one obtained before (tests install fresh fakes).
    s_preferencesPlugin = nullptr;
}

AndroidMigration::AndroidMigration()
{
    {
        // This lock must end with the block: Plugin() below takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(s_pluginMutex);
        if (!s_preferencesPlugin)
            s_preferencesPlugin = s_pluginInstance;
    }
    Plugin().GetPreferences(PreferencesName);
}

IPreferencesPlugin& AndroidMigration::Plugin()
{
    // The lock covers only the lookup, not the use of the returned reference, so the bridge must
    // not be replaced while a call on it is running.
    std::lock_guard lock(s_pluginMutex);
    if (!s_preferencesPlugin)
        throw InvalidOperationException(
            "AndroidMigration: the previous application's preferences are not reachable");
    return *s_preferencesPlugin;
}

void AndroidMigration::Run()
{
    // A text missing from the old store leaves the current setting as it is.
    if (auto token = TryGetString("session_token"))
        Settings::SetLoginSessionToken(*token);
    if (auto userId = TryGetString("user_id"))
        Settings::SetLoginUserId(*userId);
    if (auto login = TryGetString("login"))
        Settings::SetLoginUsername(*login);
    if (auto deviceId = TryGetString("ZenvarDeviceId"))
        Settings::SetDeviceId(*deviceId);
    // Unlike the texts, the flags are written even when their key is missing, and then become
    // false.
    Settings::SetFirstRunReported(GetBool("launched_before", false));
    Settings::SetIsMusicMuted(GetBool("music_muted", false));
    Settings::SetAreSoundEffectsMuted(GetBool("sound_effects_muted", false));
    if (auto languages = TryGetStringArray("content_languages"))
        Settings::SetContentLanguages(*languages);
    // Must stay last: if an earlier step throws, the mark is not set, IsAvailable stays true and
    // the copy can run again from the start.
    SetBool(PreferencesMigratedKey, true);
}

bool AndroidMigration::ArePreferencesMigrated()
{
    return Plugin().GetBoolean(PreferencesMigratedKey, false);
}

std::optional<std::string> AndroidMigration::TryGetString(const std::string& key)
{
    return Plugin().GetString(key);
}

bool AndroidMigration::GetBool(const std::string& key, bool defaultValue)
{
    return Plugin().GetBoolean(key, defaultValue);
}

std::optional<std::vector<std::string>> AndroidMigration::TryGetStringArray(const std::string& key)
{
    return Plugin().GetStringArray(key);
}

void AndroidMigration::SetBool(const std::string& key, bool value)
{
    Plugin().SetBoolean(key, value);
}

} // namespace Zenvar
