#pragma once

#include "assets/downloads/DownloadWork.h"
#include "core/AsyncQueueWorker.h"

#include <chrono>
#include <memory>
#include <string>

namespace Zenvar
{
class IFileManager;
namespace Net
{
class HttpClient;
}
} // namespace Zenvar

namespace Zenvar::Downloads
{

// One slot of the download queue, with its own HTTP client. Runs one download at a
// time under the context of the caller that started it.
class DownloadWorker final : public IAsyncQueueWorker<DownloadWork>
{
public:
    static constexpr int DefaultCopyBufferSize = 81920;
    static constexpr std::chrono::milliseconds Timeout{40'000};

    DownloadWorker();
    ~DownloadWorker() override;

    void Initialize() override;
    Task<> DoWork(DownloadWork work) override;
    void Shutdown() override;

private:
    // Fetches `url` into `path`; with `hashRead` the side file's digest goes as
    // if-none-match, with `hashWrite` a fresh side file is written.
    Task<> DownloadAsync(std::string url, std::string path, bool hashRead, bool hashWrite);

    std::unique_ptr<Net::HttpClient> _http;
    IFileManager* _file = nullptr;
};

} // namespace Zenvar::Downloads
