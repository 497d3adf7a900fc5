#pragma once

#include "platform/tasks/Task.h"

#include <cstdint>
#include <string>

namespace Zenvar::Downloads
{

// Fetches content-network files into the local file space (the file manager's path
// schemes) so that loaders open local files only.
class IDownloadManager
{
public:
    virtual ~IDownloadManager() = default;

    // The file is there and no download of the URL is in flight.
    virtual bool IsDownloaded(const std::string& url, const std::string& path) = 0;
    virtual bool IsDownloading(const std::string& url) = 0;
    // Completes when the file at `path` is present (and, with `useMD5Hash`, validated
    // against the server). Callers of one URL are joined: one download runs.
    virtual Task<> DownloadAsync(std::string url, std::string path, bool useMD5Hash) = 0;
    virtual void ResetTracking() = 0;
    virtual int64_t TrackedBytes() const = 0;
    virtual int64_t TrackedDownloads() const = 0;
    // Milliseconds since the last ResetTracking (0 before the first).
    virtual int64_t TrackedTime() = 0;
};

} // namespace Zenvar::Downloads
