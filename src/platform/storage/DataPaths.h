#pragma once

#include <filesystem>

namespace Zenvar::Storage
{

// Where the client keeps what it stores on this device.
class DataPaths
{
public:
    // `$XDG_DATA_HOME/zenvar`, or `~/.local/share/zenvar` when XDG_DATA_HOME is unset
    // or not absolute, as the XDG base directory rules say.
    static std::filesystem::path DataDirectory();

    // Creates the directory (and its parents) when missing, private to the user.
    static void EnsureDirectory(const std::filesystem::path& directory);
};

} // namespace Zenvar::Storage
