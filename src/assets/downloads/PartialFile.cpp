#include "assets/downloads/PartialFile.h"

#include "assets/FileManager.h"
#include "assets/FileStream.h"
#include "assets/IFileManager.h"
#include "core/CoreExceptions.h"

#include <filesystem>

namespace Zenvar::Downloads
{

PartialFile::PartialFile(IFileManager& files, std::string path)
    : _files(files), _path(std::move(path)), _partialPath(PartialPathOf(_path)),
      _stream(files.Create(_partialPath))
{
}

PartialFile::~PartialFile()
{
    if (_committed)
        return;
    try
    {
        _stream->Dispose();
        _files.Delete(_partialPath);
    }
    catch (...)
    {
        // Nothing more can be done about a partial file that cannot be removed.
    }
}

void PartialFile::Commit()
{
    if (auto* file = dynamic_cast<FileStream*>(_stream.get()))
        file->Flush();
    _stream->Dispose();
    std::error_code error;
    std::filesystem::rename(FileManager::ParsePath(_partialPath).Path, FileManager::ParsePath(_path).Path,
                            error);
    if (error)
        throw IOException("Could not move '" + _partialPath + "' into place: " + error.message());
    _committed = true;
}

} // namespace Zenvar::Downloads
