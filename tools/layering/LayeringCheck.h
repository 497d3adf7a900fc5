#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Tools
{

// The libraries of the source tree in the order of building and their direct link
// edges, as the build writes them ("library <target> <dir>", "link <target> <dep>
// public|private", one a line).
class LibraryGraph
{
public:
    struct Library
    {
        std::string Target;
        std::string Dir;
        size_t Order = 0;
    };
    struct Link
    {
        std::string Dependency;
        bool Public = false;
    };

    // Throws std::runtime_error naming the line that does not parse.
    static LibraryGraph Parse(std::istream& input);

    void AddLibrary(std::string target, std::string dir);
    void AddLink(const std::string& target, std::string dependency, bool isPublic);

    const std::vector<Library>& Libraries() const { return _libraries; }
    const Library* Find(std::string_view target) const;
    // The library whose folder holds `path` (relative to the source root); the
    // deepest folder wins, so "platform/net/X.h" is not taken for "platform".
    const Library* OwnerOf(std::string_view path) const;
    const std::vector<Link>& LinksOf(std::string_view target) const;
    // What `target` may include: its direct edges and, through each of them, what
    // they pass on publicly.
    std::set<std::string> Visible(std::string_view target) const;

private:
    std::vector<Library> _libraries;
    std::map<std::string, std::vector<Link>, std::less<>> _links;
};

// An outside library's headers, and the folders allowed to include them.
struct OutsideHeaderRule
{
    std::string Name;
    std::vector<std::string> Headers; // a file name ("zlib.h") or a folder prefix ("openssl/")
    std::vector<std::string> AllowedDirs; // folders or single files, relative to the source root
};

const std::vector<OutsideHeaderRule>& DefaultOutsideHeaderRules();

struct Violation
{
    std::string File; // relative to the source root
    int Line = 0;
    std::string Message;
};

// Every include between libraries under `sourceRoot` that the link graph does not
// carry, every edge (include or link) against the order of building, and every
// outside header included where its rule does not allow it. Folders named
// "tools" inside a library hold build-time programs, not library code, and are
// passed over.
std::vector<Violation> CheckLayering(const LibraryGraph& graph, const std::filesystem::path& sourceRoot,
                                     const std::vector<OutsideHeaderRule>& rules = DefaultOutsideHeaderRules());

} // namespace Zenvar::Tools
