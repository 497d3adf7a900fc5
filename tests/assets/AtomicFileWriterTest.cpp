/*
 * Checks that files are replaced whole or not at all, first for the plain writer and then for
 * downloads that keep an MD5 digest in a side file. The tests work in a fresh temporary directory
 * and compare both the content and the list of names, so a leftover partial file fails them as
 * surely as wrong bytes. Inner scopes end a writer before the folder is inspected, which brings
 * its destructor under test too.
 */
#include "AssetTestSupport.h"
#include "assets/AtomicFileWriter.h"
#include "assets/CachedDownload.h"
#include "core/CoreExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Zenvar;
using namespace Zenvar::Assets::Testing;

namespace
{

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Lists direct children only, folders included. The set makes the comparison independent of the
// order in which the directory is walked, which is unspecified.
std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (auto& item : std::filesystem::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

} // namespace

TEST(AtomicFileWriter, TheTargetChangesOnlyOnCommitAndNothingIsLeftBeside)
{
    TempDirectory dir;
    dir.Write("data.bin", Bytes("old"));
    {
        AtomicFileWriter writer(dir.File("data.bin"));
        writer.Write(Bytes("new content"));
        // Before the commit the old file is whole and the new one has its own name.
        EXPECT_EQ(dir.Read("data.bin"), Bytes("old"));
        EXPECT_NE(writer.PartialPath(), dir.File("data.bin"));
        EXPECT_TRUE(std::filesystem::exists(writer.PartialPath()));
        writer.Commit();
        EXPECT_FALSE(std::filesystem::exists(writer.PartialPath()));
    }
    EXPECT_EQ(dir.Read("data.bin"), Bytes("new content"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"data.bin"}));

    // Dropped without a commit: the old content stays and the partial file goes.
    {
        AtomicFileWriter writer(dir.File("data.bin"));
        writer.Write(Bytes("lost"));
    }
    EXPECT_EQ(dir.Read("data.bin"), Bytes("new content"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"data.bin"}));

    // A missing folder is made; WriteAll is a writer committed at once.
    AtomicFileWriter::WriteAll(dir.File("a/b/c.txt"), std::string_view("text"));
    EXPECT_EQ(dir.Read("a/b/c.txt"), Bytes("text"));
}

// The writers commit in the reverse of the order they were opened, so the result shows that the
// commit order decides: "second" is placed, then replaced by "first".
TEST(AtomicFileWriter, WritersOfOneTargetNeverShareAPartialFile)
{
    TempDirectory dir;
    AtomicFileWriter first(dir.File("x"));
    AtomicFileWriter second(dir.File("x"));
    EXPECT_NE(first.PartialPath(), second.PartialPath());
    first.Write(Bytes("first"));
    second.Write(Bytes("second"));
    second.Commit();
    first.Commit();
    // The last commit wins whole; neither content is mixed with the other.
    EXPECT_EQ(dir.Read("x"), Bytes("first"));
}

TEST(AtomicFileWriter, ACommitThatCannotPlaceTheFileFailsAndCleansUp)
{
    TempDirectory dir;
    // A folder that is not empty cannot be replaced by a file, which forces the commit to fail at
    // its final step.
    std::filesystem::create_directories(dir.Path() / "taken" / "inside");
    AtomicFileWriter writer(dir.File("taken"));
    writer.Write(Bytes("body"));
    EXPECT_THROW(writer.Commit(), IOException);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken" / "inside"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"taken"}));
    // A failed commit also ends the writer, so it cannot be filled again and retried.
    EXPECT_THROW(writer.Write(Bytes("more")), ObjectDisposedException);
}

TEST(CachedDownload, TheBodyAndItsDigestArePlacedTogether)
{
    TempDirectory dir;
    const std::string path = dir.File("cdn/file.bin");
    // Neither the file nor its folder exists yet; the answer is an empty optional, not an
    // exception.
    EXPECT_EQ(CachedDownload::StoredDigest(path), std::nullopt);
    {
        CachedDownload download(path, true);
        // The body arrives in two pieces, but the digest expected below is that of the joined
        // sentence, so hashing must carry on across writes.
        download.Write(Bytes("The quick brown fox "));
        download.Write(Bytes("jumps over the lazy dog"));
        download.Commit();
    }
    EXPECT_EQ(dir.Read("cdn/file.bin"), Bytes("The quick brown fox jumps over the lazy dog"));
    EXPECT_EQ(CachedDownload::StoredDigest(path), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(CachedDownload::IfNoneMatch(path), "\"9e107d9d372bb6826bd81d3542a419d6\"");

    // An abandoned body leaves the pair as it was.
    {
        // The digest must still describe the old body, and the folder must hold just the pair,
        // with no trace of the half-written one.
        CachedDownload download(path, true);
        download.Write(Bytes("half"));
        download.Abandon();
    }
    EXPECT_EQ(CachedDownload::StoredDigest(path), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Names(dir.Path() / "cdn"), (std::set<std::string>{"file.bin", "file.bin.md5"}));

    // Without a digest the side file is not written.
    CachedDownload plain(dir.File("cdn/plain.bin"), false);
    plain.Write(Bytes("x"));
    plain.Commit();
    EXPECT_FALSE(std::filesystem::exists(dir.File("cdn/plain.bin.md5")));
}

// The accepted form is exactly 32 lowercase hex digits. The rejected ones include upper case, 31
// digits, and 33 characters made by a trailing newline or by quotes around 31 digits. The body "f"
// is never written, so the accepted case also shows that the side file alone is consulted.
TEST(CachedDownload, OnlyADigestInTheSideFileIsSentBack)
{
    TempDirectory dir;
    struct Case
    {
        const char* content;
        bool accepted;
    };
    const Case cases[] = {
        {"9e107d9d372bb6826bd81d3542a419d6", true},
        {"9E107D9D372BB6826BD81D3542A419D6", false},
        {"9e107d9d372bb6826bd81d3542a419d", false},
        {"9e107d9d372bb6826bd81d3542a419d6\n", false},
        {"\"9e107d9d372bb6826bd81d3542a419d\"", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        dir.Write("f.md5", Bytes(c.content));
        EXPECT_EQ(CachedDownload::IfNoneMatch(dir.File("f")).has_value(), c.accepted) << c.content;
    }
}
