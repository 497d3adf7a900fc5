/*
 * Turns scheme-prefixed paths into either a local file or an entry of the built-in archive, then
 * reads, creates, deletes or measures what they name. The path-taking calls go through ParsePath
 * first and branch on the protocol; archive entries are read whole into memory, while local paths
 * go to FileStream or the file system. LoadAsync copies the archive out, opens it and publishes it
 * in _builtin, so built-in reads fail until it has finished. The cache root and the archive
 * pointer are shared between threads, each under its own mutex, and Unload clears both.
 */
#include "assets/FileManager.h"

#include "assets/AppFolders.h"
#include "assets/AtomicFileWriter.h"
#include "assets/FileNotFoundException.h"
#include "assets/FileStream.h"
#include "core/Async.h"
#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "core/MemoryStream.h"
#include "core/StreamExtensions.h"
#include "core/Utf16.h"
#include "platform/engine/Debug.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Tasks.h"

#include <filesystem>
#include <unistd.h>

namespace Zenvar
{

namespace
{

std::mutex s_tempLock;
std::string s_tempPath;

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The rest of a rooted scheme must name something inside the root.
void CheckInsideRoot(const std::string& path, std::string_view rest)
{
    // Throws, so the checks below need no return after it. The offending path goes into the
    // message with NULs spelled out as \0, because a raw one would end the text early for readers
    // of a C string.
    auto fail = [&](const std::string& reason)
    {
        std::string shown;
        for (char c : path)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw ArgumentException("The path '" + shown + "' is not inside its root: " + reason);
    };
    if (rest.find('\0') != std::string_view::npos)
        fail("it contains a NUL character");
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
        fail("it is absolute");
    size_t start = 0;
    // Walks the components between separators of either kind. The bound is inclusive so that an
    // empty last component is still a valid substr start; with no separator left, end becomes the
    // size and start passes it, which ends the loop.
    while (start <= rest.size())
    {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = rest.size();
        // Whole components are compared: "a/../b" splits into "a", ".." and "b" and is refused,
        // while "a..b" is one component and passes.
        if (rest.substr(start, end - start) == "..")
            fail("it contains '..'");
        start = end + 1;
    }
}

std::string Utf8(const std::vector<uint8_t>& bytes)
{
    return Utf16::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Replaces the copy through a temporary file, so a failed copy never leaves a
// half-written archive behind; the old copy is removed first, so a failed copy
// makes the open fail instead of serving stale content.
Task<> CopyBuiltinAsync(std::string source, std::string target)
{
    auto toPool = Tasks::ScheduleOnPool();
    // Moves the rest of the coroutine to the pool, so the blocking file calls do not hold up the
    // caller's thread.
    co_await toPool;
    std::error_code error;
    // The error_code form does not throw, so a first run with no earlier copy goes on normally.
    std::filesystem::remove(target, error);
    try
    {
        auto input = FileStream::OpenRead(source);
        AtomicFileWriter output(target);
        std::vector<uint8_t> buffer(256 * 1024);
        // FileStream fills the buffer unless the file ends, so the blocks are 256 KiB apart from
        // the last, and a return of 0 ends the loop.
        while (size_t n = input->Read(buffer))
            output.Write(std::span<const uint8_t>(buffer.data(), n));
        input->Dispose();
        output.Commit();
    }
    catch (const std::exception& e)
    {
        // The failure is logged and not passed on; the caller notices it when it opens the target.
        Engine::Debug::LogWarning("CDN: could not copy '" + source + "' to '" + target + "': " + e.what());
    }
}

} // namespace

std::string FileManager::TempPath()
{
    std::lock_guard lock(s_tempLock);
    // Empty means not loaded, or unloaded again; the folder is then asked for on each call instead
    // of taken from the stored value.
    if (s_tempPath.empty())
        return AppFolders::TemporaryCachePath();
    return s_tempPath;
}

FileManager::ParsedPath FileManager::ParsePath(const std::string& path)
{
    static constexpr std::string_view cache = CacheProtocol;
    static constexpr std::string_view builtin = BuiltinProtocol;
    static constexpr std::string_view file = DefaultProtocol;
    if (StartsWith(path, cache))
    {
        std::string rest = path.substr(cache.size());
        // Must come before the join below: joining std::filesystem paths with an absolute right
        // side discards the left one, and ".." would climb out of the cache folder.
        CheckInsideRoot(path, rest);
        return {FileProtocol::None, (std::filesystem::path(TempPath()) / rest).string()};
    }
    if (StartsWith(path, builtin))
    {
        std::string rest = path.substr(builtin.size());
        CheckInsideRoot(path, rest);
        return {FileProtocol::Builtin, rest};
    }
    if (StartsWith(path, file))
        return {FileProtocol::None, path.substr(file.size())};
    // A path without a known scheme is taken as a local path unchanged, with no root check.
    return {FileProtocol::None, path};
}

std::shared_ptr<Assets::ArchiveBundle> FileManager::Builtin() const
{
    // Hands out a shared pointer copied under the lock, so the bundle object outlives a concurrent
    // reset of _builtin.
    std::lock_guard lock(_lock);
    return _builtin;
}

std::vector<uint8_t> FileManager::ReadBuiltin(const std::string& path) const
{
    auto builtin = Builtin();
    if (!builtin)
        throw FileNotFoundException("Could not find file '" + path + "': the built-in archive is not open.",
                                    path);
    // Entries are found by the hash of the path text after the scheme. Nothing is normalized, so
    // "a/b" and "a//b" are different keys.
    auto entry = builtin->TryGetEntry(ObjectId(HashBuilder::Hash(path)));
    if (!entry)
        throw FileNotFoundException::ForPath(path);
    auto stream = entry->OpenRead();
    auto bytes = StreamExtensions::ReadAllBytes(*stream, static_cast<int>(entry->Size()));
    stream->Dispose();
    return bytes;
}

std::vector<uint8_t> FileManager::ReadAllBytes(const std::string& path)
{
    auto parsed = ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        return ReadBuiltin(parsed.Path);
    auto stream = FileStream::OpenRead(parsed.Path);
    auto bytes = StreamExtensions::ReadAllBytes(*stream, -1);
    stream->Dispose();
    return bytes;
}

std::string FileManager::ReadAllText(const std::string& path)
{
    return Utf8(ReadAllBytes(path));
}

Task<std::vector<uint8_t>> FileManager::ReadAllBytesAsync(AssetReference assetReference)
{
    SwitchToMainThreadAwaiter toMain;
    // The Addressables load below is started from the main thread, whichever thread the caller was
    // on.
    co_await toMain;
    auto load = Addressables::LoadTextAssetAsync(assetReference);
    std::optional<std::vector<uint8_t>> bytes = co_await load;
    // An empty optional means that the load gave no asset; it becomes the same exception type as a
    // missing file, with the reference's key as the file name.
    if (!bytes)
        throw FileNotFoundException("Failed to load asset reference", assetReference.Key);
    co_return std::move(*bytes);
}

Task<std::string> FileManager::ReadAllTextAsync(AssetReference assetReference)
{
    auto read = ReadAllBytesAsync(std::move(assetReference));
    std::vector<uint8_t> bytes = co_await read;
    co_return Utf8(bytes);
}

std::unique_ptr<Stream> FileManager::Create(const std::string& path)
{
    auto parsed = ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        throw NotSupportedException("Cannot create builtin files");
    auto directory = std::filesystem::path(parsed.Path).parent_path();
    // A bare file name has no parent, so there is no directory to create.
    if (!directory.empty())
        std::filesystem::create_directories(directory);
    return FileStream::Create(parsed.Path);
}

std::unique_ptr<Stream> FileManager::OpenRead(const std::string& path)
{
    auto parsed = ParsePath(path);
    // The stream owns a copy of the entry's bytes, so it stays readable after the archive is
    // unloaded.
    if (parsed.Protocol == FileProtocol::Builtin)
        return std::make_unique<MemoryStream>(ReadBuiltin(parsed.Path));
    return FileStream::OpenRead(parsed.Path);
}

bool FileManager::DoesExist(const std::string& path)
{
    auto parsed = ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        return true;
    std::error_code error;
    // A directory counts as not existing, and a failed lookup gives false instead of an exception.
    return std::filesystem::is_regular_file(parsed.Path, error);
}

void FileManager::Delete(const std::string& path)
{
    auto parsed = ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        throw NotSupportedException("Cannot delete builtin files");
    ::unlink(parsed.Path.c_str());
}

int64_t FileManager::GetFileSize(const std::string& path)
{
    // An empty path is answered with 0 here, whereas a missing file throws from OpenRead below.
    if (path.empty())
        return 0;
    auto parsed = ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        throw NotSupportedException("Cannot get the size of builtin files");
    return FileStream::OpenRead(parsed.Path)->Length();
}

Task<> FileManager::LoadAsync(AsyncContext)
{
    // Loads of references to assets that do not exist are expected and stay quiet.
    Addressables::ExceptionHandler previous = Addressables::GetExceptionHandler();
    Addressables::SetExceptionHandler(
        [previous](std::exception_ptr e)
        {
            // Rethrowing is the way to learn the type behind an exception_ptr. InvalidKeyException
            // ends here; other types fall through the empty catch and reach the previous handler,
            // if there was one.
            try
            {
                std::rethrow_exception(e);
            }
            catch (const InvalidKeyException&)
            {
                return;
            }
            catch (...)
            {
            }
            if (previous)
                previous(e);
        });

    // Fetched before the lock is taken, then stored so that later cache paths resolve against the
    // same folder as the archive copy.
    std::string temp = AppFolders::TemporaryCachePath();
    {
        std::lock_guard lock(s_tempLock);
        s_tempPath = temp;
    }
    auto stopwatch = Stopwatch::StartNew();
    std::string target = (std::filesystem::path(temp) / BuiltinArchiveCopy).string();
    std::string source =
        (std::filesystem::path(AppFolders::StreamingAssetsPath()) / BuiltinArchiveName).string();
    auto copy = CopyBuiltinAsync(source, target);
    // The copy has to be finished before the archive is opened below, as both use the same target
    // file.
    co_await copy;
    Engine::Debug::Log(
        "CDN: " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(stopwatch.Elapsed()).count()) +
        "ms");
    // Opened before locking, so readers wait just for the pointer assignment. No co_await may
    // follow the lock: the coroutine could resume on another thread, and a std::mutex must be
    // released by the thread that locked it.
    auto builtin = Assets::ArchiveBundle::Open(target, false);
    std::lock_guard lock(_lock);
    _builtin = std::move(builtin);
}

void FileManager::Unload()
{
    // Later resolutions fall back to the configured folder.
    {
        std::lock_guard lock(s_tempLock);
        s_tempPath.clear();
    }
    std::shared_ptr<Assets::ArchiveBundle> builtin;
    {
        std::lock_guard lock(_lock);
        // Taken out under the lock and disposed after it, so new readers already see no archive
        // while it closes. A second Unload finds null and does nothing.
        builtin = std::move(_builtin);
    }
    if (builtin)
        builtin->Dispose();
}

} // namespace Zenvar
