#pragma once

#include "assets/AtomicFileWriter.h"

#include <string>

namespace Zenvar::Downloads
{

// A download's file, addressed as the file manager addresses files ("cache:///…"),
// written through the atomic file writer: moved into place only once whole, so
// that nobody ever finds a half-written file at the final path, even after a
// crash. Dropped without Commit, the partial file is removed.
class PartialFile
{
public:
    // Built-in files cannot be written (a not-supported error).
    explicit PartialFile(const std::string& path);

    Zenvar::Stream& Stream() { return _writer.Stream(); }
    // Makes the content durable and replaces the final file with it.
    void Commit() { _writer.Commit(); }

    // The file system path of a file manager path that may be written.
    static std::string WritablePath(const std::string& path);

private:
    AtomicFileWriter _writer;
};

} // namespace Zenvar::Downloads
