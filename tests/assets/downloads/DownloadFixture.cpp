/*
 * Builds the surroundings a download test runs in: private folders, a bound FileManager and
 * DownloadManager, and helpers that start downloads and look at the files they leave. SetUp points
 * AppFolders at the temporary folders before BindDownloads binds the managers, and TearDown
 * unbinds them before the folders are removed. Waiting for a task means stepping the harness until
 * a condition holds, whereas Gate blocks the thread that calls it.
 */
#include "DownloadFixture.h"

#include "assets/AppFolders.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/FileStream.h"
#include "assets/downloads/DownloadStats.h"
#include "core/ByteArrayUtility.h"
#include "platform/net/HttpClient.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace Zenvar::Downloads::Testing
{

TempFolder::TempFolder()
{
    // The process id separates test programs running side by side and the counter separates
    // folders within one: process 4321 gets a name ending in 4321-0, then 4321-1. Being atomic,
    // the counter gives distinct names to concurrent constructions too.
    static std::atomic<int> s_counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("zenvar-downloads-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder()
{
    // Destructors are noexcept by default, so a filesystem error thrown from here would end the
    // process.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    auto path = _path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::string& name) const
{
    // A file that cannot be opened reads as an empty string, the same as an empty file; Exists
    // tells the two apart.
    std::ifstream in(_path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempFolder::Exists(const std::string& name) const
{
    return std::filesystem::exists(_path / name);
}

void Gate::Open()
{
    std::lock_guard lock(_lock);
    _open = true;
    _opened.notify_all();
}

bool Gate::Wait()
{
    std::unique_lock lock(_lock);
    // The predicate is tested before sleeping, so an Open that came first is not missed, and a
    // gate once opened lets later waiters straight through. The result is false only when it is
    // still shut after 20 seconds.
    return _opened.wait_for(lock, std::chrono::seconds(20), [this] { return _open; });
}

bool Gate::IsOpen()
{
    std::lock_guard lock(_lock);
    return _open;
}

void DownloadFixture::SetUp()
{
    // The transfer library initialises itself once per process, on the thread that
    // makes the first client; done here on the main thread, as the application's
    // start does, rather than on a queue worker whose thread state is never freed.
    {
        Net::HttpClient warmUp;
    }
    AppFolders::SetTemporaryCachePath(cache.Path().string());
    AppFolders::SetStreamingAssetsPath(streaming.Path().string());
    // An empty built-in archive, so that the file manager loads.
    auto stream = FileStream::Create((streaming.Path() / FileManager::BuiltinArchiveName).string());
    Assets::ArchiveBundleWriter writer(*stream, Assets::AssetType::Unknown, 1);
    writer.Dispose();
    // The counters outlive a single test and are compared with exact values, so they start from
    // zero.
    DownloadStats::Reset();
    BindDownloads(DownloadManager::DefaultQueueSize);
}

void DownloadFixture::BindDownloads(int queueSize)
{
    if (downloads)
        downloads->Unbind();
    if (files)
        files->Unbind();
    files = std::make_shared<FileManager>();
    files->SetName("FileManager");
    downloads = std::make_shared<DownloadManager>();
    downloads->SetName("DownloadManager");
    downloads->SetQueueSize(queueSize);
    auto bind = std::make_shared<Task<>>();
    // The coroutine takes the managers and the context as parameters because those are copied into
    // its frame; captures would live in the temporary lambda, which is gone before a later resume.
    // FileManager finishes binding before DownloadManager starts.
    Async::Run(
        [f = files, d = downloads, bind](const AsyncContext& ctx) -> Task<>
        {
            *bind = [](std::shared_ptr<FileManager> f, std::shared_ptr<DownloadManager> d,
                       AsyncContext ctx) -> Task<>
            {
                auto first = f->BindAsync(ctx);
                co_await first;
                auto second = d->BindAsync(ctx);
                co_await second;
            }(f, d, ctx);
            return *bind;
        });
    ASSERT_TRUE(harness.StepUntil([&] { return bind->IsValid() && bind->IsCompleted(); }));
    ASSERT_TRUE(bind->IsCompletedSuccessfully());
    ASSERT_EQ(DownloadManager::Instance(), downloads.get());
}

void DownloadFixture::TearDown()
{
    // Unbinding runs in the reverse of the binding order, and the frames stepped afterwards give
    // pending work a chance to run while the folders still exist.
    if (downloads)
        downloads->Unbind();
    if (files)
        files->Unbind();
    harness.Step(2);
    AppFolders::SetTemporaryCachePath("");
    AppFolders::SetStreamingAssetsPath("");
}

Call DownloadFixture::Start(const std::string& url, const std::string& path, bool useMD5)
{
    Call call;
    // The body and the returned Call share one Task object through the shared pointer, so the
    // caller can watch a task that is only filled in once the operation runs.
    call.Context = Async::Run(
        [d = downloads, url, path, useMD5, result = call.Result]()
        {
            *result = d->DownloadAsync(url, path, useMD5);
            return *result;
        });
    return call;
}

Task<> DownloadFixture::Download(const std::string& url, const std::string& path, bool useMD5)
{
    Call call = Start(url, path, useMD5);
    EXPECT_TRUE(WaitFor([&] { return call.Ended(); }));
    return *call.Result;
}

std::string DownloadFixture::Local(const std::string& cachePath) const
{
    return FileManager::ParsePath(cachePath).Path;
}

bool DownloadFixture::Exists(const std::string& cachePath) const
{
    return std::filesystem::exists(Local(cachePath));
}

std::string DownloadFixture::ReadFile(const std::string& cachePath) const
{
    std::ifstream in(Local(cachePath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void DownloadFixture::WriteFile(const std::string& cachePath, const std::string& bytes) const
{
    auto path = std::filesystem::path(Local(cachePath));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DownloadFixture::Md5Of(const std::string& bytes)
{
    return *ByteArrayUtility::ToMD5Hash(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace Zenvar::Downloads::Testing
