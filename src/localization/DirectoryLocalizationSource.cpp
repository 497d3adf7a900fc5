/*
 * Reads a whole file from one fixed folder, refusing names that could lead elsewhere before the
 * path is built.
 */
#include "localization/DirectoryLocalizationSource.h"

#include "core/CoreExceptions.h"

#include <fstream>
#include <sstream>

namespace Zenvar::Localization
{

std::string DirectoryLocalizationSource::ReadAllText(const std::string& fileName)
{
    // A NUL would end the path early when the file is opened.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string::npos || fileName.find('\0') != std::string::npos)
        throw ArgumentException("Localization: '" + fileName + "' is not a file name");
    std::string path = _directory + "/" + fileName;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IOException("Localization: could not open '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail state on `text`, not the bad state on `in`, and returns "".
    if (in.bad())
        throw IOException("Localization: could not read '" + path + "'");
    return text.str();
}

} // namespace Zenvar::Localization
