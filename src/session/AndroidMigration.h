#pragma once

#include "session/IMigration.h"
#include "session/IPreferencesPlugin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// Copies the earlier mobile application's login and a few preferences into the
// settings once, then marks its old store as migrated so that it never runs again.
// Needs the loaded settings module (the mute flags go through the volumes).
class AndroidMigration final : public IMigration
{
public:
    static constexpr const char* PreferencesName = "ZenvarPrefs";
    static constexpr const char* PreferencesMigratedKey = "preferences_migrated";

    // The platform's bridge object; none on a platform without the old application.
    static std::shared_ptr<IPreferencesPlugin> PluginInstance();
    static void SetPluginInstance(std::shared_ptr<IPreferencesPlugin> plugin);

    // Opens the old preference file. Throws InvalidOperationException when the
    // platform has no bridge.
    AndroidMigration();

    bool IsAvailable() override { return !ArePreferencesMigrated(); }
    void Run() override;

    static bool ArePreferencesMigrated();
    static std::optional<std::string> TryGetString(const std::string& key);
    static bool GetBool(const std::string& key, bool defaultValue);
    static std::optional<std::vector<std::string>> TryGetStringArray(const std::string& key);
    static void SetBool(const std::string& key, bool value);

private:
    static IPreferencesPlugin& Plugin();
};

} // namespace Zenvar
