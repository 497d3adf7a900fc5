#pragma once

#include <string>

namespace Zenvar::Localization
{

// Where the database files are read from: the shipped localization folder
// ("builtin:///localization/"). Names are plain file names ("database.json", "en.json").
class ILocalizationSource
{
public:
    virtual ~ILocalizationSource() = default;
    // The file's text; a missing or unreadable file fails with an I/O error.
    virtual std::string ReadAllText(const std::string& fileName) = 0;
};

} // namespace Zenvar::Localization
