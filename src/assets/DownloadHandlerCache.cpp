/*
 * Feeds body blocks into a CachedDownload that exists just for the body in progress: the first
 * block creates it, and CompleteContent either commits it on status 200 or drops it. Dispose,
 * which the destructor also runs, finds nothing to drop after a commit.
 */
#include "assets/DownloadHandlerCache.h"

#include "core/CoreExceptions.h"
#include "platform/engine/Debug.h"

namespace Zenvar::Http
{

DownloadHandlerCache::DownloadHandlerCache(std::string path, bool useMD5)
    : _path(std::move(path)), _useMD5(useMD5)
{
}

DownloadHandlerCache::~DownloadHandlerCache()
{
    Dispose();
}

bool DownloadHandlerCache::ReceiveData(std::span<const uint8_t> data, size_t dataLength)
{
    // Checked before the download is created, so a refused block opens nothing.
    if (dataLength > data.size())
        throw ArgumentOutOfRangeException("The data length exceeds the block. (Parameter 'dataLength')");
    if (!_download)
        _download = std::make_unique<CachedDownload>(_path, _useMD5);
    _download->Write(data.first(dataLength));
    return true;
}

void DownloadHandlerCache::CompleteContent(int64_t responseCode)
{
    if (!_download)
        return;
    if (responseCode != 200)
    {
        // Not the resource: the cached file and its side file stay as they are.
        Dispose();
        return;
    }
    _download->Commit();
    _download.reset();
}

void DownloadHandlerCache::Dispose()
{
    _download.reset();
}

} // namespace Zenvar::Http
