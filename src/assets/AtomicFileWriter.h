#pragma once

#include "core/Stream.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Zenvar
{

class FileStream;

// Writes a file whole or not at all: the content goes to a partial file beside the
// target under a name no other writer (of this or another process) uses, is made
// durable, and only then replaces the target by a rename, whose folder entry is
// made durable too. Nobody ever finds a half-written file at the target, even
// after a crash; dropped without Commit, the partial file is removed.
class AtomicFileWriter
{
public:
    // `path` is a file system path; its folder is created when missing.
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    Zenvar::Stream& Stream();
    void Write(std::span<const uint8_t> bytes);
    // Makes the content durable and moves it into place; an I/O error when it cannot.
    void Commit();
    // Drops what was written; the target stays as it was.
    void Abandon();

    const std::string& Path() const { return _path; }
    const std::string& PartialPath() const { return _partialPath; }

    // The whole of `bytes` (or `text`) as the new content of `path`.
    static void WriteAll(const std::string& path, std::span<const uint8_t> bytes);
    static void WriteAll(const std::string& path, std::string_view text);
    // "<path>.partial-<process>-<salt>-<count>".
    static std::string UniquePartialPath(const std::string& path);

private:
    std::string _path;
    std::string _partialPath;
    std::unique_ptr<FileStream> _stream;
    bool _done = false;
};

} // namespace Zenvar
