#pragma once

#include "assets/HttpResponse.h"
#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

#include <memory>
#include <string>

namespace Zenvar::Net
{
class HttpClient;
}

namespace Zenvar::Http
{

// Fetches URLs straight into files of the temporary cache folder, keyed by the
// URL, and can revalidate a cached file with the MD5 of its content. It hands the
// caller the cached file's path and the status; the caller decides.
class HttpClient
{
public:
    // Without validation an existing cached file is used as it is (status 200, no
    // request). With it, the request carries the side file's digest and a 304
    // keeps the file. Cancelling `ctx` ends the wait at once with a cancellation
    // error; the request itself goes on and still updates the cache.
    static Task<HttpResponse> DownloadAsync(AsyncContext ctx, std::string url, bool useMD5);

    // DownloadAsync, then the file read as JSON into a T (the status is not looked at).
    template <class T> static Task<T> ReadJsonAsync(AsyncContext ctx, std::string url, bool useMD5)
    {
        auto download = DownloadAsync(std::move(ctx), std::move(url), useMD5);
        HttpResponse response = co_await download;
        co_return response.ReadJson<T>();
    }

    // `<temporary cache folder>/http/<escaped URL>`.
    static std::string CachePath(const std::string& url);
    // The URL as one file name: letters, digits and - _ . ! * ( ) stay, a space is
    // "+", every other byte "%XX"; names too long for the file system keep their
    // start and end with the URL's hash.
    static std::string EscapeUrl(const std::string& url);

private:
    static std::shared_ptr<Net::HttpClient> Transport();
};

} // namespace Zenvar::Http
