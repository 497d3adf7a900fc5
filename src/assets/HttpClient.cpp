/*
 * Downloads a URL into a cache file whose name is derived from the URL, and reports the status
 * with the file's path. DownloadAsync either answers from an existing file or starts
 * RunRequestAsync, which passes the response body through a DownloadHandlerCache. A 304 or an
 * error status leaves the cached file alone, so callers must look at the status to know what
 * DataPath holds. Requests share one lazily created transport.
 */
#include "assets/HttpClient.h"

#include "assets/AppFolders.h"
#include "assets/CachedDownload.h"
#include "assets/DownloadHandlerCache.h"
#include "assets/FileStream.h"
#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "core/StreamExtensions.h"
#include "core/Utf16.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace Zenvar::Http
{

namespace
{

constexpr size_t BlockSize = 64 * 1024;
constexpr size_t MaxNameLength = 200;

// Runs one request to its end whatever its caller does meanwhile, handing the body
// to the handler block by block.
Task<int64_t> RunRequestAsync(std::shared_ptr<Net::HttpClient> client, Net::HttpRequest request,
                              std::shared_ptr<DownloadHandlerCache> handler)
{
    auto send = client->SendAsync(std::move(request));
    Net::HttpResponse response = co_await send;
    if (response.Error != Net::HttpError::None)
    {
        // No complete response: whatever arrived is not the resource.
        handler->Dispose();
        co_return 0;
    }
    std::span<const uint8_t> body(response.Body);
    // The response already holds the whole body in memory; it is cut into 64 KiB pieces for the
    // handler, so 150,000 bytes give blocks of 65,536, 65,536 and 18,928.
    for (size_t offset = 0; offset < body.size(); offset += BlockSize)
    {
        auto block = body.subspan(offset, std::min(BlockSize, body.size() - offset));
        if (!handler->ReceiveData(block, block.size()))
            break;
    }
    handler->CompleteContent(response.Status);
    handler->Dispose();
    co_return response.Status;
}

} // namespace

std::string HttpClient::EscapeUrl(const std::string& url)
{
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    // Unsigned, because std::isalnum is undefined for negative values and the shifts below need 0
    // to 255. Multi-byte UTF-8 characters are escaped byte by byte.
    for (unsigned char c : url)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' ||
            c == ')')
            escaped += static_cast<char>(c);
        else if (c == ' ')
            escaped += '+';
        else
        {
            escaped += '%';
            // The high half of the byte comes first: '/' is 0x2F and becomes "%2F", so a URL
            // cannot create subfolders.
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    // "." and ".." name folders, not files.
    if (escaped == "." || escaped == "..")
        escaped = escaped == "." ? "%2E" : "%2E%2E";
    if (escaped.size() > MaxNameLength)
    {
        char hash[17];
        std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(HashBuilder::Hash(url)));
        // The parts add up to the limit: 150 + 1 + 16 + 1 + 32 = 200. The hash tells apart long
        // URLs with equal ends, and since '~' is escaped above, a shortened name cannot equal a
        // plain one.
        escaped = escaped.substr(0, 150) + "~" + hash + "~" + escaped.substr(escaped.size() - 32);
    }
    return escaped;
}

std::string HttpClient::CachePath(const std::string& url)
{
    return (std::filesystem::path(AppFolders::TemporaryCachePath()) / "http" / EscapeUrl(url)).string();
}

std::shared_ptr<Net::HttpClient> HttpClient::Transport()
{
    static std::mutex lock;
    static std::shared_ptr<Net::HttpClient> client;
    // Held while creating the client, so simultaneous first calls get the same one.
    std::lock_guard guard(lock);
    if (!client)
        client = std::make_shared<Net::HttpClient>();
    return client;
}

Task<HttpResponse> HttpClient::DownloadAsync(AsyncContext ctx, std::string url, bool useMD5)
{
    HttpResponse result;
    result.DataPath = CachePath(url);
    std::error_code error;
    if (!useMD5 && std::filesystem::is_regular_file(result.DataPath, error))
    {
        result.ResponseCode = 200;
        co_return result;
    }

    Net::HttpRequest request;
    request.Method = Net::HttpMethod::Get;
    request.Url = url;
    if (useMD5)
    {
        // No side file, or one that does not hold a digest: no header.
        if (auto tag = CachedDownload::IfNoneMatch(result.DataPath))
            request.Headers.emplace_back("if-none-match", *tag);
    }
    auto handler = std::make_shared<DownloadHandlerCache>(result.DataPath, useMD5);
    // The request coroutine holds its own references to the client and the handler, so both live
    // on if this caller leaves early.
    auto run = RunRequestAsync(Transport(), std::move(request), handler);

    bool cancelled = false;
    if (ctx)
    {
        // A cancellation ends only this wait; the request completes on its own.
        try
        {
            auto wait = ctx.Wait(run);
            co_await wait;
        }
        catch (const OperationCanceledException&)
        {
            // Records just the cancellation; other exceptions from the wait pass through to the
            // caller.
            cancelled = true;
        }
    }
    if (cancelled)
        throw TaskCanceledException();
    // With a context, the request is already over here and this picks up its status; without one,
    // this is the actual wait.
    result.ResponseCode = co_await run;
    co_return result;
}

std::vector<uint8_t> HttpResponse::ReadAllBytes() const
{
    auto file = FileStream::OpenRead(DataPath);
    return StreamExtensions::ReadAllBytes(*file, -1);
}

std::string HttpResponse::ReadAllText() const
{
    auto bytes = ReadAllBytes();
    // Goes through the sanitizer because the body comes from a server and may not be valid UTF-8.
    return Utf16::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace Zenvar::Http
