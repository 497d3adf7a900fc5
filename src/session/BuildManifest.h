#pragma once

#include <filesystem>
#include <string>

namespace Zenvar
{

// What the build process records about the build (the JSON manifest
// "TeamCityBuildManifest.json" shipped with the application); its field names are
// the manifest's keys.
struct BuildManifest
{
    static constexpr const char* ResourceName = "TeamCityBuildManifest.json";

    std::string scmCommitId = "unknown";
    std::string buildNumber = "unknown";

    // Reads the shipped manifest anew; any failure (no file, text that does not
    // parse, members that are not texts) gives the default manifest.
    static BuildManifest Load();
    static BuildManifest FromJson(const std::string& json);
    // The build number as at least five digits when it is a 32-bit integer (7 gives
    // 00007), else the text itself.
    static std::string BuildId();

    // Where the shipped manifest is (the application's configuration folder).
    static std::filesystem::path ManifestFile();
    static void SetManifestFile(std::filesystem::path file);
};

} // namespace Zenvar
