#pragma once

#include "core/CoreExceptions.h"
#include "core/CultureInfo.h"
#include "localization/DeviceLocale.h"
#include "localization/DirectoryLocalizationSource.h"
#include "localization/LocalizationDatabaseLoader.h"
#include "localization/LocalizationManager.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace Zenvar::Localization::Testing
{

using Json = nlohmann::ordered_json;

inline std::string ShippedDirectory()
{
    return std::string(ZENVAR_RESOURCES_DIR) + "/localization";
}

inline Json ReadShipped(const std::string& file)
{
    DirectoryLocalizationSource source(ShippedDirectory());
    return Json::parse(source.ReadAllText(file));
}

// Database files held in memory.
class MemorySource final : public ILocalizationSource
{
public:
    std::map<std::string, std::string> files;

    std::string ReadAllText(const std::string& fileName) override
    {
        auto it = files.find(fileName);
        if (it == files.end())
            throw IOException("no file " + fileName);
        return it->second;
    }
};

// A language file: {"systemLanguage": ..., "texts": {...}}.
inline Json LanguageFile(const std::string& systemLanguage, Json texts, bool rtl = false)
{
    return Json{{"systemLanguage", systemLanguage}, {"rightToLeft", rtl}, {"texts", std::move(texts)}};
}

// Builds a database through the loader from a manifest and language files.
inline std::shared_ptr<LocalizationDatabase> BuildDatabase(const Json& manifest,
                                                           const std::map<std::string, Json>& tables)
{
    MemorySource source;
    source.files["database.json"] = manifest.dump();
    for (const auto& [code, table] : tables)
        source.files[code + ".json"] = table.dump();
    return LocalizationDatabaseLoader::Load(source);
}

// The shipped key table and English table, with other languages from the test.
inline std::shared_ptr<LocalizationDatabase> ShippedWith(const std::map<std::string, Json>& others)
{
    Json manifest = ReadShipped("database.json");
    manifest["languages"] = Json::array();
    std::map<std::string, Json> tables{{"en", ReadShipped("en.json")}};
    for (const auto& [code, table] : others)
    {
        manifest["languages"].push_back(code);
        tables[code] = table;
    }
    return BuildDatabase(manifest, tables);
}

class FixedLocale final : public ILocaleProvider
{
public:
    explicit FixedLocale(std::string name) : _name(std::move(name)) {}
    std::string GetCultureName() override { return _name; }

private:
    std::string _name;
};

class FixedLanguageSetting final : public ILanguageSetting
{
public:
    explicit FixedLanguageSetting(std::optional<std::string> value) : _value(std::move(value)) {}
    std::optional<std::string> Language() override { return _value; }

private:
    std::optional<std::string> _value;
};

// The device culture for one test; the environment's again afterwards.
class ScopedDeviceLocale
{
public:
    explicit ScopedDeviceLocale(const std::string& name)
    {
        DeviceLocale::SetProvider(std::make_shared<FixedLocale>(name));
    }
    ~ScopedDeviceLocale() { DeviceLocale::SetProvider(nullptr); }
    ScopedDeviceLocale(const ScopedDeviceLocale&) = delete;
    ScopedDeviceLocale& operator=(const ScopedDeviceLocale&) = delete;
};

// The localization module loaded with a database for one test, as the application
// root does it: the database set first, then the module bound; unbound at the end.
class LoadedLocalization
{
public:
    LoadedLocalization(std::shared_ptr<LocalizationDatabase> database,
                       std::optional<std::string> storedLanguage)
    {
        LocalizationManager::SetDatabase(std::move(database));
        LocalizationManager::SetLanguageSetting(
            std::make_shared<FixedLanguageSetting>(std::move(storedLanguage)));
        _manager = std::make_shared<LocalizationManager>();
        Task<> bind = _manager->BindAsync(AsyncContext{});
        if (bind.IsFaulted())
        {
            Release();
            bind.Result();
        }
    }
    ~LoadedLocalization() { Release(); }
    LoadedLocalization(const LoadedLocalization&) = delete;
    LoadedLocalization& operator=(const LoadedLocalization&) = delete;

private:
    void Release()
    {
        _manager->Unbind();
        LocalizationManager::SetDatabase(nullptr);
        LocalizationManager::SetLanguageSetting(nullptr);
    }

    std::shared_ptr<LocalizationManager> _manager;
};

// Number and date formats outside a loaded database follow the core kit's culture: pinned.
class PinnedCulture
{
public:
    explicit PinnedCulture(const std::string& name = "en-US") { CultureInfo::SetCurrent(name); }
    ~PinnedCulture() { CultureInfo::ResetToEnvironment(); }
    PinnedCulture(const PinnedCulture&) = delete;
    PinnedCulture& operator=(const PinnedCulture&) = delete;
};

} // namespace Zenvar::Localization::Testing
