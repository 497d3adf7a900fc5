#pragma once

#include "core/CoreExceptions.h"

#include <string>

namespace Zenvar
{

// A file (or built-in entry) that is not there.
class FileNotFoundException : public IOException
{
public:
    // The platform's wording for a missing file.
    static FileNotFoundException ForPath(const std::string& path)
    {
        return FileNotFoundException("Could not find file '" + path + "'.", path);
    }

    FileNotFoundException(std::string message, std::string fileName)
        : IOException(std::move(message)), _fileName(std::move(fileName))
    {
    }

    const std::string& FileName() const { return _fileName; }

private:
    std::string _fileName;
};

} // namespace Zenvar
