#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// The desktop's native file pickers. This build has none: every call fails with
// NotImplementedException, whatever path it is given.
class OpenFileDialog
{
public:
    OpenFileDialog() = delete;

    static std::string OpenFolder(std::optional<std::string> path, const std::string& title);
    static std::string OpenFile(const std::vector<std::string>& extensions, std::optional<std::string> path,
                                const std::string& title);
    static std::vector<std::string> OpenFiles(const std::vector<std::string>& extensions,
                                              std::optional<std::string> path, const std::string& title);
};

} // namespace Zenvar
