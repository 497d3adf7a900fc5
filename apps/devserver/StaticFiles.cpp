/*
 * Turns a requested relative path into the bytes of a file under one root folder. Read goes
 * through Resolve, which first checks the text of the path and then compares canonical paths. A
 * refusal or a failure comes back as nullopt, without a reason.
 */
#include "StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Zenvar::Dev
{

std::optional<std::filesystem::path> StaticFiles::Resolve(const std::string& relativePath) const
{
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\\') != std::string::npos ||
        relativePath.find('\0') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path relative(relativePath);
    for (const auto& part : relative)
    {
        if (part == ".." || part == ".")
            return std::nullopt;
    }
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(_root, ec);
    if (ec)
        return std::nullopt;
    const auto full = std::filesystem::weakly_canonical(root / relative, ec);
    if (ec)
        return std::nullopt;
    // A link inside the folder may not lead out of it.
    const auto [rootEnd, fullAt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // The comparison goes by whole path components. With root /srv/www, the target /srv/www2/a
    // differs at the last root component and is refused, where a plain string prefix would match.
    if (rootEnd != root.end())
        return std::nullopt;
    return full;
}

std::optional<std::vector<uint8_t>> StaticFiles::Read(const std::string& relativePath) const
{
    const auto path = Resolve(relativePath);
    if (!path || !std::filesystem::is_regular_file(*path))
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty vector, not nullopt.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Zenvar::Dev
