/*
 * Keeps two process-wide folder paths behind one mutex, with an empty string meaning that none was
 * set, in which case the getter supplies a default. Loading a configuration resolves its paths
 * against a base folder, passes them through the public setters and then replaces the table in
 * Addressables. The loader must not hold the mutex itself, since the setters lock it and it is not
 * recursive.
 */
#include "assets/AppFolders.h"

#include "assets/Addressables.h"
#include "assets/FileNotFoundException.h"
#include "core/JsonExtensions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#ifndef ZENVAR_STREAMING_ASSETS_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define ZENVAR_STREAMING_ASSETS_DIR "streaming"
#endif

namespace Zenvar
{

namespace
{
std::mutex s_lock;
std::string s_temporaryCache;
std::string s_streamingAssets;

std::string DefaultTemporaryCache()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored. With HOME set to /home/u the result is then
    // /home/u/.cache/zenvar, and with HOME unset or empty it is /tmp/.cache/zenvar.
    if (xdg && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "zenvar").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && home[0] ? home : "/tmp") / ".cache" / "zenvar").string();
}

std::string Resolve(const std::filesystem::path& base, const std::string& value)
{
    std::filesystem::path path(value);
    // Normalising is purely textual, so the path need not exist and links are not followed: base
    // /app/res with ../x gives /app/x.
    return (path.is_absolute() ? path : base / path).lexically_normal().string();
}
} // namespace

std::string AppFolders::TemporaryCachePath()
{
    std::lock_guard lock(s_lock);
    return s_temporaryCache.empty() ? DefaultTemporaryCache() : s_temporaryCache;
}

void AppFolders::SetTemporaryCachePath(std::string path)
{
    std::lock_guard lock(s_lock);
    s_temporaryCache = std::move(path);
}

std::string AppFolders::StreamingAssetsPath()
{
    std::lock_guard lock(s_lock);
    return s_streamingAssets.empty() ? std::string(ZENVAR_STREAMING_ASSETS_DIR) : s_streamingAssets;
}

void AppFolders::SetStreamingAssetsPath(std::string path)
{
    std::lock_guard lock(s_lock);
    s_streamingAssets = std::move(path);
}

void AppFolders::LoadConfiguration(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    // Parsing throws before any setter has run, so malformed JSON leaves the current settings as
    // they were.
    nlohmann::json config = nlohmann::json::parse(in);
    const auto base = std::filesystem::path(path).parent_path().parent_path();
    auto folder = [&](const char* name)
    {
        auto value = JsonExtensions::TryGetString(JsonExtensions::Property(config, name));
        // Empty values are caught before Resolve, which would turn them into the base folder
        // itself.
        return value && !value->empty() ? Resolve(base, *value) : std::string();
    };
    // A folder the file leaves out keeps whatever was set before, not necessarily the default.
    if (auto cache = folder("temporaryCache"); !cache.empty())
        SetTemporaryCachePath(cache);
    if (auto streaming = folder("streamingAssets"); !streaming.empty())
        SetStreamingAssetsPath(streaming);
    std::map<std::string, std::string> files;
    if (const nlohmann::json* textAssets = JsonExtensions::Property(config, "textAssets"))
        if (textAssets->is_object())
            for (auto& [key, value] : textAssets->items())
                if (value.is_string())
                    files[key] = Resolve(base, value.get<std::string>());
    // Runs even when the file lists no text assets, which then empties the table.
    Addressables::SetKeys(std::move(files));
}

} // namespace Zenvar
