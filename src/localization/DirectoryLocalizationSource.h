#pragma once

#include "localization/ILocalizationSource.h"

#include <string>

namespace Zenvar::Localization
{

// The database files of one folder on disk. A name that is not a plain file name
// (a path separator, "..", an empty name) fails with an argument error.
class DirectoryLocalizationSource final : public ILocalizationSource
{
public:
    explicit DirectoryLocalizationSource(std::string directory) : _directory(std::move(directory)) {}
    std::string ReadAllText(const std::string& fileName) override;

private:
    std::string _directory;
};

} // namespace Zenvar::Localization
