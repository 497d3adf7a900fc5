#pragma once

// A bound file manager (its cache in a temporary folder) and download manager on a
// frame-stepping engine, with a loopback HTTP server whose replies a test scripts.

#include "assets/FileManager.h"
#include "assets/downloads/DownloadManager.h"
#include "core/Async.h"
#include "support/EngineHarness.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zenvar::Downloads::Testing
{

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return _path; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::filesystem::path _path;
};

// Holds the server's handler until the test opens it (bounded by a real-time limit
// so that a broken test ends instead of hanging).
class Gate
{
public:
    void Open();
    bool Wait();
    bool IsOpen();

private:
    std::mutex _lock;
    std::condition_variable _opened;
    bool _open = false;
};

// An operation whose task the test watches.
struct Call
{
    AsyncContext Context;
    std::shared_ptr<Task<>> Result = std::make_shared<Task<>>();

    bool Ended() const { return Result->IsValid() && Result->IsCompleted(); }
};

class DownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds the modules again with `queueSize` workers.
    void BindDownloads(int queueSize);

    // Starts a download as its own operation on the main thread.
    Call Start(const std::string& url, const std::string& path, bool useMD5 = false);
    // Starts one and steps frames until it has ended.
    Task<> Download(const std::string& url, const std::string& path, bool useMD5 = false);
    bool WaitFor(const std::function<bool()>& condition) { return harness.StepUntil(condition); }

    // The local file of a "cache:///" path.
    std::string Local(const std::string& cachePath) const;
    bool Exists(const std::string& cachePath) const;
    std::string ReadFile(const std::string& cachePath) const;
    void WriteFile(const std::string& cachePath, const std::string& bytes) const;

    static std::string Md5Of(const std::string& bytes);

    Zenvar::Testing::EngineHarness harness;
    TempFolder cache;
    TempFolder streaming;
    Zenvar::Testing::LoopbackHttpServer server;
    std::shared_ptr<FileManager> files;
    std::shared_ptr<DownloadManager> downloads;
};

} // namespace Zenvar::Downloads::Testing
