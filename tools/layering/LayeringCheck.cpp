/*
 * Reads a library graph from text and reports where the source tree disagrees with it. Parse fills
 * the graph and gives libraries their build order from the order of their lines. CheckLayering
 * first compares that order across the link edges, then walks the library folders and tests the
 * include lines it finds there. OwnerOf turns a path into a library and Visible tells which
 * libraries a target can reach. Findings are collected in one list, so a run does not stop at the
 * first.
 */
#include "LayeringCheck.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace Zenvar::Tools
{

namespace
{

// True when `path` is `dir` or lies below it, component by component.
bool IsWithin(std::string_view path, std::string_view dir)
{
    // The size test also keeps the index in the last line within range, because a path of equal
    // length is accepted before the character is read.
    if (path.size() < dir.size() || path.substr(0, dir.size()) != dir)
        return false;
    // A bare prefix is not enough: "platform2/X.h" starts with "platform", but the character at
    // index 8 is "2" and not a slash, so it lies outside.
    return path.size() == dir.size() || path[dir.size()] == '/';
}

// A header pattern ending in a slash matches by prefix, any other only as a whole. So
// "lua5.2/lua.h" is caught by "lua5.2/" and not by "lua.h".
bool MatchesHeader(std::string_view include, const std::string& header)
{
    if (!header.empty() && header.back() == '/')
        return include.substr(0, header.size()) == header;
    return include == header;
}

// LinksOf returns a reference, so a target without edges needs an empty vector that outlives the
// call.
const std::vector<LibraryGraph::Link> NoLinks;

} // namespace

LibraryGraph LibraryGraph::Parse(std::istream& input)
{
    LibraryGraph graph;
    std::vector<std::tuple<std::string, std::string, bool>> links;
    std::string line;
    int number = 0;
    while (std::getline(input, line))
    {
        ++number;
        std::istringstream words(line);
        std::string kind;
        // Blank lines are skipped but already counted, so the number in an error is the line's
        // place in the input.
        if (!(words >> kind))
            continue;
        std::string a, b, c, extra;
        // Reading one word too many must fail, which rejects trailing text. A line with a known
        // first word but the wrong number of words falls through to the throw, as does an unknown
        // first word.
        if (kind == "library" && words >> a >> b && !(words >> extra))
            graph.AddLibrary(a, b);
        else if (kind == "link" && words >> a >> b >> c && (c == "public" || c == "private") && !(words >> extra))
            links.emplace_back(a, b, c == "public");
        else
            throw std::runtime_error("line " + std::to_string(number) + " of the library graph does not parse: " +
                                     line);
    }
    for (auto& [target, dependency, isPublic] : links)
        graph.AddLink(target, dependency, isPublic);
    return graph;
}

void LibraryGraph::AddLibrary(std::string target, std::string dir)
{
    // Order is the size before the insertion, so the first library gets 0 and the next 1. A lower
    // Order means built earlier.
    _libraries.push_back(Library{std::move(target), std::move(dir), _libraries.size()});
}

void LibraryGraph::AddLink(const std::string& target, std::string dependency, bool isPublic)
{
    _links[target].push_back(Link{std::move(dependency), isPublic});
}

// Returns null for an unknown target. The pointer leads into the vector, so a later AddLibrary may
// invalidate it.
const LibraryGraph::Library* LibraryGraph::Find(std::string_view target) const
{
    for (const Library& library : _libraries)
    {
        if (library.Target == target)
            return &library;
    }
    return nullptr;
}

const LibraryGraph::Library* LibraryGraph::OwnerOf(std::string_view path) const
{
    const Library* best = nullptr;
    for (const Library& library : _libraries)
    {
        // Matching folders are all prefixes of the same path, so the longest is the deepest. The
        // strict comparison keeps the library added first when several share a folder.
        if (IsWithin(path, library.Dir) && (!best || library.Dir.size() > best->Dir.size()))
            best = &library;
    }
    return best;
}

const std::vector<LibraryGraph::Link>& LibraryGraph::LinksOf(std::string_view target) const
{
    auto it = _links.find(target);
    return it == _links.end() ? NoLinks : it->second;
}

// Walks the graph with a work list. If A links B privately, and B links C publicly and D
// privately, A sees B and C but not D. The target itself is not put in at the start.
std::set<std::string> LibraryGraph::Visible(std::string_view target) const
{
    std::set<std::string> visible;
    std::vector<std::string> pending;
    for (const Link& link : LinksOf(target))
    {
        // A target's own edges count whether public or private; only the edges further on are
        // filtered.
        if (visible.insert(link.Dependency).second)
            pending.push_back(link.Dependency);
    }
    while (!pending.empty())
    {
        std::string next = std::move(pending.back());
        pending.pop_back();
        for (const Link& link : LinksOf(next))
        {
            // Only a newly inserted name is queued, so the loop ends even when links form a cycle.
            if (link.Public && visible.insert(link.Dependency).second)
                pending.push_back(link.Dependency);
        }
    }
    return visible;
}

const std::vector<OutsideHeaderRule>& DefaultOutsideHeaderRules()
{
    static const std::vector<OutsideHeaderRule> rules = {
        {"zlib", {"zlib.h", "zconf.h"}, {"platform"}},
        {"LZMA", {"lzma.h", "lzma/"}, {"platform"}},
        {"OpenSSL", {"openssl/"}, {"platform"}},
        {"curl", {"curl/"}, {"platform"}},
        {"Boost", {"boost/"}, {"platform"}},
        {"SQLite", {"sqlite3.h"}, {"platform"}},
        {"SDL", {"SDL2/", "SDL.h"}, {"platform"}},
        {"OpenGL/EGL", {"GLES2/", "GLES3/", "GL/", "EGL/", "KHR/"}, {"platform"}},
        {"Lua", {"lua.h", "lua.hpp", "lualib.h", "lauxlib.h", "lua5.2/"}, {"platform"}},
        {"FreeType", {"ft2build.h", "freetype/", "freetype2/"}, {"platform", "native"}},
        {"HarfBuzz", {"hb.h", "hb-ft.h", "harfbuzz/"}, {"platform", "native"}},
        {"cairo", {"cairo.h", "cairo/"}, {"platform", "native"}},
        // ICU and PCRE2 only through the core kit's text helpers.
        {"ICU", {"unicode/"}, {"platform", "core"}},
        {"PCRE2", {"pcre2.h"}, {"platform", "core"}},
    };
    return rules;
}

std::vector<Violation> CheckLayering(const LibraryGraph& graph, const std::filesystem::path& sourceRoot,
                                     const std::vector<OutsideHeaderRule>& rules)
{
    namespace fs = std::filesystem;
    std::vector<Violation> violations;

    for (const auto& library : graph.Libraries())
    {
        for (const auto& link : graph.LinksOf(library.Target))
        {
            const auto* dependency = graph.Find(link.Dependency);
            if (dependency && dependency->Order >= library.Order)
                violations.push_back({library.Dir, 0,
                                      library.Target + " links " + dependency->Target +
                                          ", which is built after it"});
        }
    }

    // Group 1 captures the path between the quotes or angle brackets. The anchor lets only white
    // space precede the hash sign, so an include behind "//" is not matched.
    static const std::regex includeLine(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::set<std::string> scanned;
    for (const auto& library : graph.Libraries())
    {
        fs::path dir = sourceRoot / library.Dir;
        // The folder is recorded only if it exists, and a failed insert means an earlier library
        // has already had it walked.
        if (!fs::is_directory(dir) || !scanned.insert(library.Dir).second)
            continue;
        // Libraries built from one folder (a shared library beside its loader) are
        // checked as one: what any of them links, any file of the folder may include.
        std::set<std::string> visible;
        std::string targets;
        for (const auto& other : graph.Libraries())
        {
            if (other.Dir != library.Dir)
                continue;
            // Gathers what every library of this folder can reach, while targets joins their names
            // for the messages.
            visible.merge(graph.Visible(other.Target));
            targets += (targets.empty() ? "" : ", ") + other.Target;
        }
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
        {
            std::string relative = fs::relative(it->path(), sourceRoot).generic_string();
            if (it->is_directory())
            {
                // Build-time programs, and folders of libraries nested below this one.
                const auto* owner = graph.OwnerOf(relative);
                // Only the descent is cancelled, and the walk goes on with the next sibling. A
                // nested library's folder gets its own turn in the outer loop, with its own links.
                if (it->path().filename() == "tools" || (owner && owner->Dir != library.Dir))
                    it.disable_recursion_pending();
                continue;
            }
            std::string extension = it->path().extension().string();
            if (extension != ".h" && extension != ".cpp" && extension != ".ipp" && extension != ".hpp")
                continue;

            std::ifstream file(it->path());
            std::string line;
            int number = 0;
            while (std::getline(file, line))
            {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, includeLine))
                    continue;
                const std::string include = match[1].str();

                for (const auto& rule : rules)
                {
                    bool matches = false;
                    for (const auto& header : rule.Headers)
                        matches = matches || MatchesHeader(include, header);
                    if (!matches)
                        continue;
                    // IsWithin also accepts equality, which is what lets an allowed entry name a
                    // single file. A match here does not end the work on this include; the
                    // ownership test below still follows.
                    bool allowed = false;
                    for (const auto& allowedDir : rule.AllowedDirs)
                        allowed = allowed || IsWithin(relative, allowedDir);
                    if (!allowed)
                        violations.push_back({relative, number,
                                              "includes " + rule.Name + " (" + include + "), which " +
                                                  library.Dir + " may not use directly"});
                }

                // The include text is taken as a path from the source root. "core/ObjectId.h"
                // belongs to a library in "core", while a bare "LayeringCheck.h" lies below no
                // library folder.
                const auto* owner = graph.OwnerOf(include);
                if (!owner)
                {
                    // A file of the tree that belongs to no library cannot be linked.
                    std::string first = include.substr(0, include.find('/'));
                    // An unowned include is reported only if it has a folder part and names a file
                    // that exists under the source root, so a system header such as "sys/types.h"
                    // normally passes.
                    if (include.find('/') != std::string::npos && fs::is_regular_file(sourceRoot / include) &&
                        graph.OwnerOf(first + "/") == nullptr && fs::is_directory(sourceRoot / first))
                        violations.push_back({relative, number, "includes " + include + ", which no library builds"});
                    continue;
                }
                if (owner->Dir == library.Dir)
                    continue;
                // The build order is tested first, so a link edge does not excuse including a
                // later library. With Orders 0 and 1, the first may not include the second, and
                // the missing link is not reported as well.
                if (owner->Order >= library.Order)
                    violations.push_back({relative, number,
                                          "includes " + include + " of " + owner->Target +
                                              ", which is built after " + targets});
                else if (!visible.contains(owner->Target))
                    violations.push_back({relative, number,
                                          "includes " + include + " of " + owner->Target + ", which " +
                                              targets + " does not link"});
            }
        }
    }
    return violations;
}

} // namespace Zenvar::Tools
