/*
 * Looks up a text asset's file in a process-wide table and reads it on a pool thread. One mutex
 * guards both the table and the failure handler, and it is held only while values are copied or
 * replaced, not during file reads or handler calls. A load copies its path before it switches
 * threads, so replacing the table afterwards does not redirect it. Errors from the lookup and the
 * read meet in one place, where the handler is told before the empty result is returned.
 */
#include "assets/Addressables.h"

#include "assets/FileStream.h"
#include "core/StreamExtensions.h"
#include "platform/engine/Debug.h"
#include "platform/tasks/Tasks.h"

#include <mutex>

namespace Zenvar
{

namespace
{
std::mutex s_lock;
std::map<std::string, std::string> s_files;

void LogFailure(std::exception_ptr e)
{
    Engine::Debug::LogException(e);
}

// Returns the shared handler itself, so callers must hold s_lock for as long as they use the
// reference.
Addressables::ExceptionHandler& Handler()
{
    static Addressables::ExceptionHandler handler = LogFailure;
    return handler;
}
} // namespace

// Replaces the whole table, including keys put in earlier through AddKey.
void Addressables::SetKeys(std::map<std::string, std::string> files)
{
    std::lock_guard lock(s_lock);
    s_files = std::move(files);
}

void Addressables::AddKey(const std::string& key, std::string file)
{
    std::lock_guard lock(s_lock);
    s_files[key] = std::move(file);
}

Addressables::ExceptionHandler Addressables::GetExceptionHandler()
{
    std::lock_guard lock(s_lock);
    return Handler();
}

void Addressables::SetExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard lock(s_lock);
    Handler() = std::move(handler);
}

void Addressables::ResetExceptionHandler()
{
    SetExceptionHandler(LogFailure);
}

Task<std::optional<std::vector<uint8_t>>> Addressables::LoadTextAssetAsync(AssetReference reference)
{
    // The lock's block closes before the co_await because the coroutine may resume on another
    // thread, and a std::mutex must be unlocked by the thread that locked it.
    std::optional<std::string> file;
    {
        std::lock_guard lock(s_lock);
        auto it = s_files.find(reference.Key);
        if (it != s_files.end())
            file = it->second;
    }
    // Files are read off the calling thread, as the engine loads assets in the background.
    auto toPool = Tasks::ScheduleOnPool();
    co_await toPool;
    std::exception_ptr failure;
    std::optional<std::vector<uint8_t>> bytes;
    try
    {
        // A missing key is raised here, not at the lookup, so that it is reported in the same way
        // as a read error.
        if (!file)
            throw InvalidKeyException(reference.Key);
        auto stream = FileStream::OpenRead(*file);
        bytes = StreamExtensions::ReadAllBytes(*stream, -1);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // Works on a copy taken under the lock, so a handler may replace the handler without
        // deadlocking. An empty one is skipped and the failure goes unreported.
        if (auto handler = GetExceptionHandler())
            handler(failure);
        co_return std::nullopt;
    }
    co_return bytes;
}

} // namespace Zenvar
