#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// The previous application's stored preferences, as the platform's bridge to them
// offers them. Only a platform that had that application installs one.
class IPreferencesPlugin
{
public:
    virtual ~IPreferencesPlugin() = default;
    // Opens the named preference file; the other calls act on it.
    virtual void GetPreferences(const std::string& name) = 0;
    // None when the key holds no text.
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual bool GetBoolean(const std::string& key, bool defaultValue) = 0;
    // None when the key holds no array of texts.
    virtual std::optional<std::vector<std::string>> GetStringArray(const std::string& key) = 0;
    virtual void SetBoolean(const std::string& key, bool value) = 0;
};

} // namespace Zenvar
