/*
 * Tests the checker that holds a source tree's includes and a library graph's links to the
 * layering rules. ParseGraph reads a graph from text, SourceTree writes small files into a
 * temporary folder, and CheckLayering compares the two and returns violations, which Describe
 * joins into text for matching and for failure output. The shared graph and the starting tree
 * agree with each other, so any violation comes from what a test adds. Visibility, path ownership
 * and parse errors are tested on the graph alone, without files.
 */
#include "LayeringCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace Zenvar::Tools;
namespace fs = std::filesystem;

namespace
{

// Four libraries: core passes platform/base on to its users but keeps
// platform/net to itself.
const char* const Graph = R"(library zenvar_platform_base platform/base
library zenvar_platform_net platform/net
library zenvar_core core
library zenvar_session session
link zenvar_platform_net zenvar_platform_base public
link zenvar_core zenvar_platform_base public
link zenvar_core zenvar_platform_net private
link zenvar_core Threads::Threads private
link zenvar_session zenvar_core public
)";

// A line that does not parse makes this throw, which the last test relies on.
LibraryGraph ParseGraph(const std::string& text)
{
    std::istringstream input(text);
    return LibraryGraph::Parse(input);
}

// A source tree of the four libraries, one header each, in a folder of its own.
class SourceTree
{
public:
    SourceTree()
    {
        static int count = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for trees within one process.
        _root = fs::temp_directory_path() /
                ("zenvar-layering-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        Write("platform/base/Base.h", "#pragma once\n");
        Write("platform/net/Net.h", "#pragma once\n#include \"platform/base/Base.h\"\n");
        Write("core/Core.h", "#pragma once\n#include \"platform/base/Base.h\"\n");
        // Core may include platform/net because it links it, even though the link is private.
        Write("core/Core.cpp", "#include \"core/Core.h\"\n#include \"platform/net/Net.h\"\n#include <vector>\n");
        Write("session/Session.h", "#pragma once\n#include \"core/Core.h\"\n");
    }
    ~SourceTree()
    {
        // With an error code, a failed clean-up is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;

    void Write(const std::string& path, const std::string& text)
    {
        // Creating the parent folders first lets a test name a path in a new folder; writing to an
        // existing path replaces the file.
        fs::create_directories((_root / path).parent_path());
        std::ofstream(_root / path) << text;
    }
    const fs::path& Root() const { return _root; }

private:
    fs::path _root;
};

// One line per violation, such as "core/A.h:2: includes ...", so an expected text can pin the file
// and line as well as the message.
std::string Describe(const std::vector<Violation>& violations)
{
    std::string text;
    for (const auto& v : violations)
        text += v.File + ":" + std::to_string(v.Line) + ": " + v.Message + "\n";
    return text;
}

} // namespace

// Each case adds one file to a fresh tree and expects either no violation or exactly one whose
// description contains the given text. The session cases turn on how core links: platform/base
// reaches session because core passes it on, while platform/net stops at core. The header case
// puts its include on the second line, with spaces around the hash sign, to check both the line
// number and the loose spelling.
TEST(LayeringCheck, TheIncludesOfATreeAreCheckedAgainstItsLinks)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* text;
        const char* expected; // part of the one violation, or empty for none
    };
    const Case cases[] = {
        {"a direct edge", "core/A.cpp", "#include \"platform/base/Base.h\"\n", ""},
        {"passed on publicly", "session/A.cpp", "#include <platform/base/Base.h>\n", ""},
        {"own library", "session/A.cpp", "#include \"session/Session.h\"\n", ""},
        {"kept private by core", "session/A.cpp", "#include \"platform/net/Net.h\"\n",
         "session/A.cpp:1: includes platform/net/Net.h of zenvar_platform_net, which zenvar_session does not link"},
        {"against the order", "core/A.h", "#pragma once\n  #  include \"session/Session.h\"\n",
         "core/A.h:2: includes session/Session.h of zenvar_session, which is built after zenvar_core"},
        {"a commented-out include", "core/A.cpp", "// #include \"session/Session.h\"\n", ""},
        {"a build-time program", "core/tools/Gen.cpp", "#include \"session/Session.h\"\n", ""},
        {"zlib outside the platform", "core/A.cpp", "#include <zlib.h>\n", "includes zlib (zlib.h)"},
        {"OpenSSL inside the platform", "platform/net/A.cpp", "#include <openssl/evp.h>\n", ""},
        {"OpenSSL outside the platform", "session/A.cpp", "#include <openssl/evp.h>\n",
         "includes OpenSSL (openssl/evp.h), which session may not use directly"},
        {"ICU in the core kit", "core/A.cpp", "#include <unicode/ucol.h>\n", ""},
        {"ICU beside the core kit", "session/A.cpp", "#include <unicode/ucol.h>\n", "includes ICU"},
        {"a generated header of a later library", "core/A.cpp", "#include \"session/generated/Tables.h\"\n",
         "which is built after zenvar_core"},
        {"a folder that no library builds", "core/A.cpp", "#include \"stray/Stray.h\"\n",
         "includes stray/Stray.h, which no library builds"},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so that a file from one case cannot add a violation to the
        // next.
        SourceTree tree;
        // Present in every case: a folder outside the graph is no violation until a library's file
        // includes from it.
        tree.Write("stray/Stray.h", "#pragma once\n");
        tree.Write(c.file, c.text);
        auto violations = CheckLayering(ParseGraph(Graph), tree.Root());
        if (std::string(c.expected).empty())
        {
            EXPECT_TRUE(violations.empty()) << c.name << "\n" << Describe(violations);
            continue;
        }
        // Exactly one is required, so a second, unwanted report fails the case too. The assertion
        // ends the whole test, leaving later cases unrun.
        ASSERT_EQ(violations.size(), 1u) << c.name << "\n" << Describe(violations);
        EXPECT_NE(Describe(violations).find(c.expected), std::string::npos) << c.name << "\n"
                                                                              << Describe(violations);
    }
}

// The files on disk are untouched here, so the one violation comes from the added link line
// itself. The graph lists core before session, and even a private link may not point forward.
TEST(LayeringCheck, ALinkAgainstTheOrderOfBuildingFails)
{
    SourceTree tree;
    auto violations = CheckLayering(ParseGraph(std::string(Graph) + "link zenvar_core zenvar_session private\n"),
                                    tree.Root());
    ASSERT_EQ(violations.size(), 1u) << Describe(violations);
    EXPECT_EQ(violations[0].Message, "zenvar_core links zenvar_session, which is built after it");
}

TEST(LayeringCheck, WhatALibraryMayIncludeFollowsOnlyPublicEdges)
{
    auto graph = ParseGraph(Graph);
    // Core arrives by the direct link and platform/base through core's public one. The private
    // links of core, to platform/net and Threads::Threads, are left out.
    EXPECT_EQ(graph.Visible("zenvar_session"),
              (std::set<std::string>{"zenvar_core", "zenvar_platform_base"}));
    // For its own files core sees its private links as well, including a target that no library
    // line declares.
    EXPECT_EQ(graph.Visible("zenvar_core"),
              (std::set<std::string>{"Threads::Threads", "zenvar_platform_base", "zenvar_platform_net"}));
    // The deepest folder owns a path; a sibling that only shares a prefix does not.
    graph.AddLibrary("zenvar_platform", "platform");
    // Both platform and platform/net hold this path, and the longer folder wins.
    EXPECT_EQ(graph.OwnerOf("platform/net/X.h")->Target, "zenvar_platform_net");
    // A folder matches only whole path parts, so netx falls back to platform.
    EXPECT_EQ(graph.OwnerOf("platform/netx/X.h")->Target, "zenvar_platform");
    // No folder in the graph holds corex, and the answer is null rather than the similarly named
    // core.
    EXPECT_EQ(graph.OwnerOf("corex/X.h"), nullptr);
}

TEST(LayeringCheck, LibrariesOfOneFolderAreCheckedAsOne)
{
    // A shared library built beside its loader: each file may include the other's
    // headers, and what either links is visible to both.
    SourceTree tree;
    // Only zenvar_core links platform/net; zenvar_core_shared has no links of its own, yet the
    // include is accepted for the folder they share.
    tree.Write("core/Loader.cpp", "#include \"core/Records.h\"\n#include \"platform/net/Net.h\"\n");
    tree.Write("core/Records.h", "#pragma once\n");
    auto graph = ParseGraph(std::string(Graph) + "library zenvar_core_shared core\n");
    auto violations = CheckLayering(graph, tree.Root());
    EXPECT_TRUE(violations.empty()) << Describe(violations);

    // Added after the clean run, on the same tree and graph, so the single violation must come
    // from this file.
    tree.Write("core/Bad.cpp", "#include \"session/Session.h\"\n");
    violations = CheckLayering(graph, tree.Root());
    ASSERT_EQ(violations.size(), 1u) << Describe(violations);
    // The message names both libraries of the folder, as the file belongs to neither one alone.
    EXPECT_NE(violations[0].Message.find("built after zenvar_core, zenvar_core_shared"), std::string::npos)
        << violations[0].Message;
}

TEST(LayeringCheck, AGraphLineThatDoesNotParseIsNamed)
{
    for (const char* bad : {"library onlyname\n", "link a b sideways\n", "edge a b\n", "library a b c\n"})
    {
        try
        {
            ParseGraph(std::string("library zenvar_core core\n") + bad);
            // Reached only when parsing did not throw; the loop then goes on to the next bad line.
            ADD_FAILURE() << bad;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}
