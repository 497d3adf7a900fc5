/*
 * Reads or writes one file through a descriptor that the stream owns from opening until Dispose.
 * The factories choose the direction, and Read and Write refuse the other one. The position is
 * kept in the object and passed to pread and pwrite, so the descriptor's own offset plays no part.
 * A negative _fd marks a disposed stream, which the operations check first.
 */
#include "assets/FileStream.h"

#include "assets/FileNotFoundException.h"
#include "platform/base/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zenvar
{

namespace
{
[[noreturn]] void ThrowIo(const std::string& what, const std::string& path, int error)
{
    // ENOTDIR counts as missing too: for "a/b" where "a" is a regular file, nothing can exist at
    // that path.
    if (error == ENOENT || error == ENOTDIR)
        throw FileNotFoundException::ForPath(path);
    throw IOException(what + " '" + path + "': " + std::strerror(error));
}
} // namespace

std::unique_ptr<FileStream> FileStream::OpenRead(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowIo("Could not open file", path, errno);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        int error = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw IOException("Could not open file '" + path + "': it is a directory");
        ThrowIo("Could not open file", path, error);
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, path, false));
}

std::unique_ptr<FileStream> FileStream::Create(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ThrowIo("Could not create file", path, errno);
    return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
}

FileStream::~FileStream()
{
    Dispose();
}

void FileStream::ThrowIfDisposed() const
{
    if (_fd < 0)
        throw ObjectDisposedException("FileStream");
}

int64_t FileStream::Length() const
{
    ThrowIfDisposed();
    struct stat st
    {
    };
    if (::fstat(_fd, &st) != 0)
        ThrowIo("Could not read the length of", _path, errno);
    return static_cast<int64_t>(st.st_size);
}

int64_t FileStream::Position() const
{
    ThrowIfDisposed();
    return _position;
}

void FileStream::SetPosition(int64_t position)
{
    ThrowIfDisposed();
    if (position < 0)
        throw ArgumentOutOfRangeException("Non-negative number required. (Parameter 'value')");
    // Not checked against the length: a read beyond the end returns 0, and a write there extends
    // the file with a gap of zeros.
    _position = position;
}

size_t FileStream::Read(std::span<uint8_t> buffer)
{
    ThrowIfDisposed();
    if (_writable)
        throw NotSupportedException("Stream does not support reading.");
    size_t total = 0;
    // Loops over short reads, so a result smaller than the buffer means the end of the file. With
    // 100 bytes and a 64-byte buffer, successive calls give 64, 36 and 0.
    while (total < buffer.size())
    {
        ssize_t n = ::pread(_fd, buffer.data() + total, buffer.size() - total, _position);
        if (n < 0)
        {
            // A signal interrupted the call before it transferred anything, so the same range is
            // tried again.
            if (errno == EINTR)
                continue;
            ThrowIo("Could not read file", _path, errno);
        }
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
        _position += n;
    }
    return total;
}

void FileStream::Write(std::span<const uint8_t> buffer)
{
    ThrowIfDisposed();
    if (!_writable)
        throw NotSupportedException("Stream does not support writing.");
    size_t total = 0;
    while (total < buffer.size())
    {
        ssize_t n = ::pwrite(_fd, buffer.data() + total, buffer.size() - total, _position);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowIo("Could not write file", _path, errno);
        }
        total += static_cast<size_t>(n);
        // Advanced piece by piece; if a later piece fails, the position stands just after the
        // bytes already written.
        _position += n;
    }
}

void FileStream::Flush()
{
    ThrowIfDisposed();
    if (_writable && ::fsync(_fd) != 0)
        ThrowIo("Could not flush file", _path, errno);
}

void FileStream::Dispose()
{
    if (_fd >= 0)
    {
        ::close(_fd);
        // Makes a second Dispose, such as the destructor's, do nothing; closing the old number
        // again could hit a descriptor opened since.
        _fd = -1;
    }
}

} // namespace Zenvar
