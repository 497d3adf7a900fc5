#pragma once

#include "core/Stream.h"

#include <memory>
#include <string>

namespace Zenvar
{
class IFileManager;
}

namespace Zenvar::Downloads
{

// A file written beside its final path ("<path>.partial") and moved into place only
// once whole, so that nobody ever finds a half-written file at the final path, even
// after a crash. Dropped without Commit, the partial file is removed.
class PartialFile
{
public:
    PartialFile(IFileManager& files, std::string path);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    Zenvar::Stream& Stream() { return *_stream; }
    // Makes the content durable and replaces the final file with it.
    void Commit();

    static std::string PartialPathOf(const std::string& path) { return path + ".partial"; }

private:
    IFileManager& _files;
    std::string _path;
    std::string _partialPath;
    std::unique_ptr<Zenvar::Stream> _stream;
    bool _committed = false;
};

} // namespace Zenvar::Downloads
