#pragma once

#include "assets/IFileManager.h"
#include "assets/downloads/DownloadWork.h"
#include "assets/downloads/DownloadWorker.h"
#include "assets/downloads/IDownloadManager.h"
#include "assets/downloads/LzmaTransformer.h"
#include "core/AsyncQueue.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "platform/tasks/Clock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Zenvar::Downloads
{

// The download module: joins callers per URL, runs the downloads on a queue of
// workers, revalidates files by their ".md5" side files, decodes ".xz" files, and
// keeps byte, download and time totals for the analytics of room visits.
class DownloadManager final : public Module<DownloadManager>, public IModule, public IDownloadManager
{
public:
    static constexpr int32_t DefaultQueueSize = 6;

    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info = ClassInfo::Make<DownloadManager>(&GenericClassInfo())
                                          .ModuleInterface<IDownloadManager>()
                                          .Inject(&DownloadManager::_fileManager, "_fileManager");
        return info;
    }

    DownloadManager();
    ~DownloadManager() override;

    bool IsDownloaded(const std::string& url, const std::string& path) override;
    bool IsDownloading(const std::string& url) override;
    Task<> DownloadAsync(std::string url, std::string path, bool useMD5Hash) override;
    void ResetTracking() override;
    int64_t TrackedBytes() const override { return _trackedBytes.load(); }
    int64_t TrackedDownloads() const override { return _trackedDownloads.load(); }
    int64_t TrackedTime() override;

    // The number of workers; read when the module loads.
    int32_t QueueSize() const { return _queueSize; }
    void SetQueueSize(int32_t size) { _queueSize = size; }

    // (".xz", the LZMA decoder) when the URL ends with ".xz" and the path does not;
    // otherwise nothing.
    static std::pair<std::optional<std::string>, DownloadTransformDelegate>
    GetTransform(const std::string& url, const std::string& path);

    // The workers' totals.
    void AddTrackedBytes(int64_t bytes) { _trackedBytes.fetch_add(bytes); }
    void AddTrackedDownload() { _trackedDownloads.fetch_add(1); }

private:
    using Queue = AsyncQueue<DownloadWorker, DownloadWork>;

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    // Runs a download this caller registered, then ends it for the callers that joined.
    Task<> RunOwnAsync(AsyncContext ctx, DownloadWork work);

    int32_t _queueSize = DefaultQueueSize;
    IFileManager* _fileManager = nullptr;
    std::atomic<int64_t> _trackedBytes{0};
    std::atomic<int64_t> _trackedDownloads{0};
    // Guards the map and the Wait and Download counters.
    std::mutex _downloadingLock;
    std::unordered_map<std::string, DownloadWork> _downloading;
    std::shared_ptr<Queue> _queue;
    std::mutex _timerLock;
    Stopwatch _timer;
};

} // namespace Zenvar::Downloads
