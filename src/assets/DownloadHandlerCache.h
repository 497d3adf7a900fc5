#pragma once

#include "assets/CachedDownload.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Zenvar::Http
{

// Receives a response body block by block into a cache file. The body goes to a
// temporary file beside the cached one and replaces it only when the whole body of
// a 200 response has arrived; then the side file "<path>.md5" gets the body's
// digest. An error body, a body cut short or a process killed while receiving
// never replaces (or truncates) a good cached file.
class DownloadHandlerCache
{
public:
    DownloadHandlerCache(std::string path, bool useMD5);
    ~DownloadHandlerCache();
    DownloadHandlerCache(const DownloadHandlerCache&) = delete;
    DownloadHandlerCache& operator=(const DownloadHandlerCache&) = delete;

    // Writes the first `dataLength` bytes of `data`; true to go on receiving.
    bool ReceiveData(std::span<const uint8_t> data, size_t dataLength);
    // The body is complete; `responseCode` says whether it is the resource (200).
    void CompleteContent(int64_t responseCode);
    // The handler keeps no data in memory.
    std::optional<std::vector<uint8_t>> GetData() const { return std::nullopt; }
    // Drops a body that did not complete.
    void Dispose();

    const std::string& Path() const { return _path; }

private:
    std::unique_ptr<CachedDownload> _download;
    std::string _path;
    bool _useMD5;
};

} // namespace Zenvar::Http
