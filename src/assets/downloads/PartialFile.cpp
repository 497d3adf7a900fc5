/*
 * Turns a file manager path into a file system path for the atomic writer, refusing built-in paths
 * before any writer is constructed.
 */
#include "assets/downloads/PartialFile.h"

#include "assets/FileManager.h"
#include "core/CoreExceptions.h"

namespace Zenvar::Downloads
{

std::string PartialFile::WritablePath(const std::string& path)
{
    auto parsed = FileManager::ParsePath(path);
    if (parsed.Protocol == FileProtocol::Builtin)
        throw NotSupportedException("Cannot create builtin files");
    return parsed.Path;
}

PartialFile::PartialFile(const std::string& path) : _writer(WritablePath(path)) {}

} // namespace Zenvar::Downloads
