/*
 * Carries out one download: sends the request, writes the body to disk and, for a packed file with
 * an unpacked target, decodes it to the final path. DoWork runs DownloadAsync and then the
 * transform, and keeps the failure of either. A failure wrapped in DownloadCorruptedException
 * makes it delete the files involved; after other failures it leaves them in place. Initialize has
 * to run before DoWork, since it sets the HTTP client and the file manager.
 */
#include "assets/downloads/DownloadWorker.h"

#include "assets/CachedDownload.h"
#include "assets/FileManager.h"
#include "assets/IFileManager.h"
#include "assets/downloads/DownloadCorruptedException.h"
#include "assets/downloads/DownloadManager.h"
#include "assets/downloads/DownloadNotAvailableException.h"
#include "assets/downloads/DownloadNotFoundException.h"
#include "assets/downloads/DownloadNotModifiedException.h"
#include "assets/downloads/DownloadStats.h"
#include "assets/downloads/HttpRequestException.h"
#include "assets/downloads/PartialFile.h"
#include "assets/downloads/UnauthorizedAccessException.h"
#include "core/AsyncCancelException.h"
#include "core/AsyncContext.h"
#include "core/Module.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <span>

namespace Zenvar::Downloads
{

namespace
{

// The pointer must not be null, as rethrowing null is undefined; both uses below test it first.
bool IsCancellation(const std::exception_ptr& e)
{
    try
    {
        std::rethrow_exception(e);
    }
    catch (const OperationCanceledException&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// The error that a corrupted download hands its caller: the cause, or itself.
std::exception_ptr Unwrap(const std::exception_ptr& e, bool& corrupted)
{
    corrupted = false;
    try
    {
        std::rethrow_exception(e);
    }
    catch (const DownloadCorruptedException& corruptedException)
    {
        corrupted = true;
        return corruptedException.InnerException() ? corruptedException.InnerException() : e;
    }
    catch (...)
    {
        return e;
    }
}

// Writes the body to `path` through one copy buffer, with its digest beside it
// (see CachedDownload for the order that keeps the pair consistent).
void WriteBody(const std::vector<uint8_t>& body, const std::string& path, bool hashWrite)
{
    auto ctx = AsyncContext::Current();
    CachedDownload file(PartialFile::WritablePath(path), hashWrite);
    std::vector<uint8_t> buffer(DownloadWorker::DefaultCopyBufferSize);
    int64_t total = 0;
    for (size_t offset = 0; offset < body.size();)
    {
        if (ctx)
            ctx.ThrowIfCancelled();
        // A body of 10 bytes and a buffer of 4 would give writes of 4, 4 and 2. An empty body
        // skips the loop and still reaches Commit.
        size_t count = std::min(buffer.size(), body.size() - offset);
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
        offset += count;
        total += static_cast<int64_t>(count);
        file.Write(std::span<const uint8_t>(buffer.data(), count));
    }
    // The last check before the file is committed; a cancellation seen here or in the loop leaves
    // without Commit.
    if (ctx)
        ctx.ThrowIfCancelled();
    file.Commit();
    // Counted after Commit, so a write that failed or was cancelled adds nothing. For a packed
    // file these are the bytes before decoding.
    if (auto* manager = DownloadManager::Instance())
        manager->AddTrackedBytes(total);
}

} // namespace

DownloadWorker::DownloadWorker() = default;
DownloadWorker::~DownloadWorker() = default;

void DownloadWorker::Initialize()
{
    _http = std::make_unique<Net::HttpClient>();
    _file = &Module<>::Get<IFileManager>();
}

// The client is gone after this, so DoWork needs another Initialize first.
void DownloadWorker::Shutdown()
{
    _http.reset();
}

Task<> DownloadWorker::DoWork(DownloadWork work)
{
    std::string path = work.Path;
    auto [extension, transform] = DownloadManager::GetTransform(work.Url, path);
    // For a URL ending in "a.xz" and path "a", the body goes to "a.xz" and the decoded result to
    // "a". Without a transform both paths are the same.
    std::string transformedPath = path;
    if (transform)
        path += *extension;
    // The test is on the final file, because the packed one is deleted after decoding. If the
    // digest were sent without a final file, a 304 reply would leave the caller with nothing to
    // use.
    bool hashRead = work.UseMd5Hash && _file->DoesExist(transformedPath);
    bool hashWrite = work.UseMd5Hash;

    std::exception_ptr failure;
    try
    {
        auto download = DownloadAsync(work.Url, path, hashRead, hashWrite);
        co_await download;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // A 304 reply arrives here as a failure too, so decoding is skipped and the file decoded
    // earlier stays.
    if (!failure && transform)
    {
        std::exception_ptr cause;
        try
        {
            auto run = transform(path, transformedPath);
            co_await run;
            // Inside the try, so an error while deleting the packed file counts as a failed
            // transform and the decoded file is removed as well.
            _file->Delete(path);
        }
        catch (...)
        {
            cause = std::current_exception();
        }
        if (cause)
            failure =
                std::make_exception_ptr(DownloadCorruptedException(cause, work.Url, "transforming file"));
    }
    if (!failure)
    {
        if (auto* manager = DownloadManager::Instance())
            manager->AddTrackedDownload();
        co_return;
    }

    // The wrapper only tells this method to clean up. The caller gets the cause, so a cancellation
    // during the write of the body surfaces as AsyncCancelException.
    bool corrupted = false;
    std::exception_ptr raised = Unwrap(failure, corrupted);
    if (corrupted)
    {
        // What is left of a broken body or decoding is not the resource.
        _file->Delete(transformedPath);
        _file->Delete(path);
        // The side file belongs to the downloaded path, "a.xz.md5" for a packed "a", and must not
        // outlive the body it describes.
        if (work.UseMd5Hash)
            _file->Delete(path + ".md5");
    }
    std::rethrow_exception(raised);
}

Task<> DownloadWorker::DownloadAsync(std::string url, std::string path, bool hashRead, bool hashWrite)
{
    auto ctx = AsyncContext::Current();
    Net::HttpRequest request;
    request.Method = Net::HttpMethod::Get;
    request.Url = url;
    request.Timeout = Timeout;
    if (hashRead)
    {
        // No side file, or one that holds no digest: no header.
        if (auto tag = CachedDownload::IfNoneMatch(FileManager::ParsePath(path).Path))
            request.Headers.emplace_back("if-none-match", *tag);
    }

    // Lives until the coroutine ends, so it spans both the send and the write of the body and is
    // destroyed on the throws below too.
    ScopedAutoDecrement requests(DownloadStats::HttpRequests);
    Net::HttpResponse response;
    std::exception_ptr sendFailure;
    try
    {
        CancellationToken token = ctx ? ctx.GetCancellationToken() : CancellationToken();
        auto send = _http->SendAsync(std::move(request), token);
        response = co_await send;
    }
    catch (...)
    {
        sendFailure = std::current_exception();
    }
    if (sendFailure)
    {
        // Send failures are not wrapped as corrupted, because nothing has been written yet and
        // DoWork should keep the files that exist.
        if (IsCancellation(sendFailure))
            throw AsyncCancelException();
        std::rethrow_exception(sendFailure);
    }
    // The time-out ends a request like a cancellation.
    if (response.Error == Net::HttpError::Timeout)
        throw AsyncCancelException();
    // Without a status the request itself failed and no file is touched. A network error with
    // status 200 is raised in the body step below instead, where it leads to the clean-up.
    if (response.Error == Net::HttpError::Network && response.Status == 0)
        throw HttpRequestException(response.ErrorText);

    switch (response.Status)
    {
    case 200:
        break;
    case 304:
        // For a packed resource this is the path with ".xz" added, not the final path.
        throw DownloadNotModifiedException(path);
    case 401:
    case 403:
        throw UnauthorizedAccessException();
    case 404:
        throw DownloadNotFoundException(url);
    default:
        // Other success codes, such as 204, end here too, as only 200 is taken to carry the
        // resource.
        throw DownloadNotAvailableException(url);
    }

    std::exception_ptr bodyFailure;
    try
    {
        // A body that broke off is not the resource.
        if (response.Error == Net::HttpError::Network)
            throw HttpRequestException(response.ErrorText);
        WriteBody(response.Body, path, hashWrite);
    }
    catch (...)
    {
        bodyFailure = std::current_exception();
    }
    if (bodyFailure)
    {
        // A cancellation is wrapped like other body failures, since it may leave a partly written
        // file for DoWork to remove.
        std::exception_ptr inner =
            IsCancellation(bodyFailure) ? std::make_exception_ptr(AsyncCancelException()) : bodyFailure;
        throw DownloadCorruptedException(inner, url, "reading response");
    }
}

} // namespace Zenvar::Downloads
