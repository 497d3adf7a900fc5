#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zenvar
{

// A stream over one open file. Readers open the file shared, so several streams
// can read one file at once.
class FileStream final : public Stream
{
public:
    // A missing file is a file-not-found error; other failures are I/O errors.
    static std::unique_ptr<FileStream> OpenRead(const std::string& path);
    // Creates the file, or truncates an existing one, for writing.
    static std::unique_ptr<FileStream> Create(const std::string& path);

    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool CanRead() const override { return _fd >= 0 && !_writable; }
    bool CanSeek() const override { return _fd >= 0; }
    bool CanWrite() const override { return _fd >= 0 && _writable; }

    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> buffer) override;
    // Makes what was written durable before the stream is closed.
    void Flush();
    void Dispose() override;

    const std::string& Path() const { return _path; }

private:
    FileStream(int fd, std::string path, bool writable) : _fd(fd), _path(std::move(path)), _writable(writable)
    {
    }
    void ThrowIfDisposed() const;

    int _fd;
    std::string _path;
    bool _writable;
    int64_t _position = 0;
};

} // namespace Zenvar
