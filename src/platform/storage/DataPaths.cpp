/*
 * Picks the per-user data directory from the environment, falling back to the system's user
 * record, and creates directories on request.
 */
#include "platform/storage/DataPaths.h"

#include "platform/storage/StorageException.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zenvar::Storage
{

std::filesystem::path DataPaths::DataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "zenvar";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    // An empty HOME counts as unset; the user record is then the last resort before throwing.
    if (homeDir.empty())
    {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            homeDir = pw->pw_dir;
    }
    if (homeDir.empty())
        throw StorageException("No home directory to keep the client's data in.");
    return std::filesystem::path(homeDir) / ".local" / "share" / "zenvar";
}

void DataPaths::EnsureDirectory(const std::filesystem::path& directory)
{
    std::error_code ec;
    // A directory that already exists keeps its mode; only a newly created one is set to 0700.
    if (std::filesystem::is_directory(directory, ec))
        return;
    std::filesystem::create_directories(directory, ec);
    // An error is ignored if the directory exists after all.
    if (ec && !std::filesystem::is_directory(directory))
        throw StorageException("Cannot create the data directory " + directory.string() + ": " +
                               ec.message());
    ::chmod(directory.c_str(), 0700);
}

} // namespace Zenvar::Storage
