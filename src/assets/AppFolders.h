#pragma once

#include <string>

namespace Zenvar
{

// The folders the client reads and writes besides its settings: the temporary
// cache folder (downloads, the built-in archive's copy, the HTTP cache) and the
// streaming-assets folder shipped with the app (the built-in archive). Set from
// configuration at start-up, or by tests.
class AppFolders
{
public:
    // `$XDG_CACHE_HOME/zenvar`, or `~/.cache/zenvar`, unless set.
    static std::string TemporaryCachePath();
    static void SetTemporaryCachePath(std::string path);
    // The folder the build writes the built-in archive to, unless set.
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // Reads {"temporaryCache", "streamingAssets", "textAssets": {key: file}}: empty or
    // missing folders keep their defaults; relative paths are taken from the folder
    // above the configuration file's (the resources folder). The text assets are
    // handed to Addressables. A missing file changes nothing; a malformed one is an error.
    static void LoadConfiguration(const std::string& path);
};

} // namespace Zenvar
