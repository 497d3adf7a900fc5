/*
 * Replaces a file by writing its new content to a uniquely named neighbour and renaming that over
 * the target. The constructor opens the partial file, writes go to its stream, and either Commit
 * or Abandon ends the writer. Both set _done, after which writing or committing throws and
 * abandoning does nothing.
 */
#include "assets/AtomicFileWriter.h"

#include "assets/FileStream.h"
#include "core/CoreExceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace Zenvar
{

namespace
{

// The folder's entry of a renamed file is durable only once the folder is synced.
void SyncFolder(const std::filesystem::path& folder)
{
    // A bare name such as "a.bin" has an empty parent path, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string AtomicFileWriter::UniquePartialPath(const std::string& path)
{
    // The counter tells writers of this process apart, the process id other running processes, and
    // the salt a leftover of an earlier process with the same id.
    static std::atomic<uint64_t> counter{0};
    static const uint64_t salt = std::random_device{}();
    return path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(salt % 1000000) + "-" +
           std::to_string(counter++);
}

AtomicFileWriter::AtomicFileWriter(std::string path) : _path(std::move(path)), _partialPath(UniquePartialPath(_path))
{
    auto folder = std::filesystem::path(_path).parent_path();
    if (!folder.empty())
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw IOException("Could not create the folder of '" + _path + "': " + error.message());
    }
    _stream = FileStream::Create(_partialPath);
}

AtomicFileWriter::~AtomicFileWriter()
{
    try
    {
        Abandon();
    }
    catch (...)
    {
        // Nothing more can be done about a partial file that cannot be removed.
    }
}

Zenvar::Stream& AtomicFileWriter::Stream()
{
    if (_done)
        throw ObjectDisposedException("AtomicFileWriter");
    return *_stream;
}

void AtomicFileWriter::Write(std::span<const uint8_t> bytes)
{
    Stream().Write(bytes);
}

void AtomicFileWriter::Commit()
{
    if (_done)
        throw ObjectDisposedException("AtomicFileWriter");
    // The content must be flushed before the rename, or a crash could leave the target name on
    // incomplete data. If this throws, _done is still false and the destructor calls Abandon.
    _stream->Flush();
    _stream->Dispose();
    if (::rename(_partialPath.c_str(), _path.c_str()) != 0)
    {
        // Copied first because the calls inside Abandon can change errno.
        std::string reason = std::strerror(errno);
        Abandon();
        throw IOException("Could not move '" + _partialPath + "' into place: " + reason);
    }
    _done = true;
    SyncFolder(std::filesystem::path(_path).parent_path());
}

void AtomicFileWriter::Abandon()
{
    if (_done)
        return;
    _done = true;
    _stream->Dispose();
    ::unlink(_partialPath.c_str());
}

void AtomicFileWriter::WriteAll(const std::string& path, std::span<const uint8_t> bytes)
{
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

void AtomicFileWriter::WriteAll(const std::string& path, std::string_view text)
{
    WriteAll(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace Zenvar
