/*
 * Lets callers that ask for the same URL at the same time share one download. The first caller
 * registers the URL in a locked map, hands the work to the queue and, once it ends, removes the
 * entry and completes the work's completion source. Callers that find the URL registered wait for
 * that source and then start over from the lookup. LoadAsync has to run before a download, because
 * it makes the queue.
 */
#include "assets/downloads/DownloadManager.h"

#include "assets/downloads/DownloadStats.h"
#include "core/AsyncCancelException.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::Downloads
{

namespace
{

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test comes first, since a text shorter than the suffix would make the subtraction
    // wrap around.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsAsyncCancel(const std::exception_ptr& e)
{
    // Rethrowing a null pointer is undefined, so the case of no failure is answered first.
    if (!e)
        return false;
    try
    {
        std::rethrow_exception(e);
    }
    catch (const AsyncCancelException&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

DownloadManager::DownloadManager() = default;
DownloadManager::~DownloadManager() = default;

std::pair<std::optional<std::string>, DownloadTransformDelegate>
DownloadManager::GetTransform(const std::string& url, const std::string& path)
{
    // A URL ending in "a.xz" with path "a" is decoded; with path "a.xz" the file is stored packed,
    // as it came.
    if (EndsWith(url, ".xz") && !EndsWith(path, ".xz"))
        return {std::string(".xz"), &LzmaTransformer::TransformAsync};
    return {std::nullopt, nullptr};
}

Task<> DownloadManager::LoadAsync(AsyncContext)
{
    // Injection leaves the field empty when no file manager is registered: fail the load then.
    if (_fileManager == nullptr)
        _fileManager = &Module<>::Get<IFileManager>();
    _trackedBytes = 0;
    {
        std::lock_guard lock(_downloadingLock);
        _downloading.clear();
    }
    _queue =
        std::make_shared<Queue>(_queueSize, &DownloadStats::QueueWaitCount, &DownloadStats::QueueRunCount);
    co_return;
}

// The queue member is emptied first, so a RunOwnAsync that starts afterwards fails with
// ObjectDisposedException. Clearing the map does not strand joined callers: each RunOwnAsync holds
// its own copy of the work and still completes its source.
void DownloadManager::Unload()
{
    // Work no worker has taken fails with AsyncCancelException; running work ends on its own.
    if (auto queue = std::exchange(_queue, nullptr))
        queue->Dispose();
    std::lock_guard lock(_downloadingLock);
    _downloading.clear();
}

bool DownloadManager::IsDownloaded(const std::string& url, const std::string& path)
{
    // A file does not count while its URL is in flight, as that download may still replace it.
    return _fileManager->DoesExist(path) && !IsDownloading(url);
}

bool DownloadManager::IsDownloading(const std::string& url)
{
    std::lock_guard lock(_downloadingLock);
    return _downloading.contains(url);
}

void DownloadManager::ResetTracking()
{
    _trackedBytes = 0;
    _trackedDownloads = 0;
    std::lock_guard lock(_timerLock);
    _timer.Restart();
}

int64_t DownloadManager::TrackedTime()
{
    std::lock_guard lock(_timerLock);
    return _timer.ElapsedMilliseconds();
}

// Each round of the loop picks one of three outcomes under the lock: join the download in flight,
// return because the file is there, or register a new download. Only a join leads to another
// round.
Task<> DownloadManager::DownloadAsync(std::string url, std::string path, bool useMD5Hash)
{
    auto ctx = AsyncContext::Current();
    if (!ctx)
        throw NullReferenceException("A download runs inside an operation.");
    while (!ctx.IsCancelled())
    {
        DownloadWork joined;
        bool present = false;
        std::optional<DownloadWork> own;
        {
            std::lock_guard lock(_downloadingLock);
            auto it = _downloading.find(url);
            if (it != _downloading.end())
            {
                joined = it->second;
                DownloadStats::WaitCount.Increment();
            }
            else if (!useMD5Hash && _fileManager->DoesExist(path))
            {
                // A call with useMD5Hash never gets here, so an existing file is still checked
                // with the server.
                present = true;
            }
            else
            {
                // Lookup and insertion happen under one hold of the lock, so two callers cannot
                // both register the same URL.
                own = DownloadWork{TaskCompletionSource<>(), url, path, useMD5Hash};
                _downloading.emplace(url, *own);
                DownloadStats::DownloadCount.SetValue(static_cast<int32_t>(_downloading.size()));
            }
        }
        if (present)
            co_return;
        if (own)
        {
            auto run = RunOwnAsync(ctx, std::move(*own));
            co_await run;
            co_return;
        }

        // Joined: wait for that download to end (its failure is not ours), then look again.
        auto task = joined.CompletionSource.GetTask();
        bool cancelled = false;
        try
        {
            // When the joined download has already ended in a cancellation there is nothing to
            // wait for, so this caller yields and takes another round.
            if (task.IsCompleted() && IsAsyncCancel(task.Exception()))
            {
                auto yield = ctx.Yield();
                co_await yield;
            }
            else
            {
                auto wait = ctx.Wait(task);
                co_await wait;
            }
        }
        catch (const OperationCanceledException&)
        {
            // Only noted here, so that the wait counter is lowered before the exception leaves.
            cancelled = true;
        }
        {
            std::lock_guard lock(_downloadingLock);
            DownloadStats::WaitCount.Decrement();
        }
        if (cancelled)
            throw AsyncCancelException();
    }
    // Reached when the cancellation is seen between rounds or before the first one.
    throw AsyncCancelException();
}

// Failures and cancellations are caught and kept, so that each way out of the queue passes through
// the clean-up that frees the URL and releases the joined callers.
Task<> DownloadManager::RunOwnAsync(AsyncContext ctx, DownloadWork work)
{
    std::exception_ptr failure;
    bool cancelled = false;
    try
    {
        ctx.ThrowIfCancelled();
        // The local copy keeps the queue alive across the await, even if Unload empties the member
        // meanwhile.
        auto queue = _queue;
        if (!queue)
            throw ObjectDisposedException("DownloadManager");
        auto enqueue = queue->EnqueueAsync(work, AsyncPriority::Default);
        co_await enqueue;
    }
    catch (const OperationCanceledException&)
    {
        cancelled = true;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Cancellations are brought to the one type that IsAsyncCancel looks for in a joined task.
    if (cancelled)
        failure = std::make_exception_ptr(AsyncCancelException());
    {
        // The entry goes before the source completes. In the other order a joined caller could
        // wake, find the finished download still in the map and join it again.
        std::lock_guard lock(_downloadingLock);
        auto it = _downloading.find(work.Url);
        // Only this call's own entry: Unload may have cleared the map meanwhile.
        if (it != _downloading.end() &&
            it->second.CompletionSource.GetTask() == work.CompletionSource.GetTask())
            _downloading.erase(it);
        DownloadStats::DownloadCount.SetValue(static_cast<int32_t>(_downloading.size()));
    }
    if (failure)
        work.CompletionSource.TrySetException(failure);
    else
        work.CompletionSource.TrySetResult();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Zenvar::Downloads
