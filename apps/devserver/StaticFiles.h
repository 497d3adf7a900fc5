#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Dev
{

// The content files the server hands out, from one folder. A requested path is
// resolved inside that folder only: an absolute path, a ".." segment, a
// backslash or a NUL is refused, and so is a path that leaves the folder through
// a link.
class StaticFiles
{
public:
    explicit StaticFiles(std::filesystem::path root) : _root(std::move(root)) {}

    // The file's bytes; none for a refused path or a missing file.
    std::optional<std::vector<uint8_t>> Read(const std::string& relativePath) const;

    // The folder the path names, or none when it would be refused.
    std::optional<std::filesystem::path> Resolve(const std::string& relativePath) const;

private:
    std::filesystem::path _root;
};

} // namespace Zenvar::Dev
