/*
 * Tests archive bundles from both sides: Archive builds files byte by byte, so the reader is
 * checked without the writer, and the writer's output is compared with hand-built bytes or read
 * back through ArchiveBundle. Files pass through a temporary directory, where OpenBytes writes one
 * and opens it. Opening a bundle checks its header and chunk table, while damage inside compressed
 * data shows up when the entry is opened. The last tests load a bundle through the asset manager
 * and read one archive from several threads.
 */
#include "AssetTestSupport.h"

#include "assets/ArchiveBundle.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/ArchiveLzma.h"
#include "assets/FileNotFoundException.h"
#include "assets/FileStream.h"
#include "core/CoreExceptions.h"
#include "core/MemoryStream.h"
#include "core/StreamExtensions.h"
#include "platform/tasks/Tasks.h"
#include "support/LzmaReference.h"

#include <numeric>
#include <thread>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;
using Zenvar::Testing::LzmaReference;

namespace
{

// Ids are 24 lowercase hex digits, compared as text with ToString, and take 12 bytes in a file.
// With the type byte and the 4-byte version that makes the 17 in the offset sums below.
const std::string IdA = "0123456789abcdef01234567";
const std::string IdB = "00000001aaaaaaaabbbbbbbb";
const std::string IdC = "5f1c00000000000000000003";

// Archives written by hand, byte by byte.
struct Archive
{
    // Open to the tests, so that they can append compressed entries, cut ones or plain garbage
    // after a chunk header.
    ByteBuilder b;

    // The file header takes 4 + 4 + 1 + 4 = 13 bytes, so the first chunk starts at offset 13.
    explicit Archive(uint8_t type = 0, uint32_t version = 0) { b.Text("ZVAB").U32(1).U8(type).U32(version); }
    // Writes the 1 + 4 + 4 + 16 = 25 bytes of a chunk header. The sizes count the data alone, not
    // the id, type, version and name in between, and they are not checked against what the caller
    // appends, which lets tests declare false ones.
    Archive& Chunk(uint8_t type, uint32_t uncompressed, uint32_t compressed)
    {
        b.U8(type).U32(uncompressed).U32(compressed).Zeros(16);
        return *this;
    }
    // Adds an uncompressed entry, which a compressed size of 0 marks. The data starts 25 + 17 + 2
    // bytes plus the name's length after the start of the chunk.
    Archive& File(const std::string& id, uint8_t type, uint32_t version, const std::string& name,
                  const std::vector<uint8_t>& data)
    {
        Chunk(1, static_cast<uint32_t>(data.size()), 0);
        b.Id(id).U8(type).U32(version).U16(static_cast<uint16_t>(name.size())).Text(name).Bytes(data);
        return *this;
    }
    Archive& End() { return Chunk(255, 0, 0); }
    // Returns a reference into the builder. On a temporary Archive it lasts until the end of the
    // full expression, so tests that keep the bytes copy them with a plain auto.
    const std::vector<uint8_t>& Bytes() const { return b.Get(); }
};

std::vector<uint8_t> ReadAll(const IBundleEntry& entry)
{
    auto stream = entry.OpenRead();
    auto bytes = StreamExtensions::ReadAllBytes(*stream, -1);
    stream->Dispose();
    return bytes;
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The shifted term keeps the bytes from repeating every 256: index 0 gives 0, but index 256
    // gives 1792 ^ 8 = 1800, which is 8 as a byte. Shifted or misplaced data is therefore likely
    // to show up in a comparison.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return bytes;
}

// Runs the call and returns the message of its InvalidDataException. Another standard exception,
// or none, records a failure and returns an empty string instead of aborting, so a loop over cases
// goes on to the next one.
std::string InvalidDataOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const InvalidDataException& e)
    {
        return e.what();
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << ExceptionTypeName(e) << ": " << e.what();
        return {};
    }
    ADD_FAILURE() << "no invalid-data error";
    return {};
}

class ArchiveBundleTest : public ::testing::Test
{
protected:
    // Uses the same file name on each call, so error messages can be compared with a path known
    // beforehand.
    std::shared_ptr<ArchiveBundle> OpenBytes(const std::vector<uint8_t>& bytes, bool filenames = true)
    {
        dir.Write("a.zvassets", bytes);
        return ArchiveBundle::Open(dir.File("a.zvassets"), filenames);
    }
    TempDirectory dir;
};

// --- Reading hand-made files ---------------------------------------------------------

TEST_F(ArchiveBundleTest, AHeaderAndAnEndChunkHaveNoEntries)
{
    auto bundle = OpenBytes(Archive(2, 9).End().Bytes());
    EXPECT_TRUE(bundle->Entries().empty());
    EXPECT_EQ(bundle->TryGetEntry(ObjectId::Parse(IdA)), nullptr);
}

TEST_F(ArchiveBundleTest, EntriesCarryTheirHeadersAndExactlyTheirBytes)
{
    auto bundle = OpenBytes(Archive()
                                .File(IdA, 4, 3, "img/hero.png", {1, 2, 3})
                                .File(IdB, 8, 11, "data.json", {'{', '}'})
                                .End()
                                .Bytes());
    auto entries = bundle->Entries();
    ASSERT_EQ(entries.size(), 2u);
    auto a = std::dynamic_pointer_cast<ArchiveBundleEntry>(entries[0]);
    EXPECT_EQ(a->Id().ToString(), IdA);
    EXPECT_EQ(a->Name(), "img/hero.png");
    EXPECT_EQ(a->AssetType(), AssetType::Image);
    EXPECT_EQ(a->AssetVersion(), 3u);
    EXPECT_EQ(a->Size(), 3u);
    // File header, chunk header, entry header and name length, then the 12 characters of the name:
    // the data starts at offset 69.
    EXPECT_EQ(a->AssetOffset(), 13u + 25 + 17 + 2 + 12);
    EXPECT_EQ(a->Bundle(), bundle);
    auto stream = a->OpenRead();
    EXPECT_EQ(stream->Length(), 3);
    EXPECT_EQ(StreamExtensions::ReadAllBytes(*stream, -1), (std::vector<uint8_t>{1, 2, 3}));
    // The window ends with the entry even when more is asked for.
    stream->SetPosition(1);
    uint8_t more[16];
    // From position 1 of 3 bytes, 2 remain. Bytes of the next chunk follow directly in the file,
    // so a window that was too wide would return more.
    EXPECT_EQ(stream->Read(more), 2u);
    EXPECT_EQ(bundle->TryGetEntry(ObjectId::Parse(IdB))->Name(), "data.json");
    EXPECT_EQ(ReadAll(*entries[1]), (std::vector<uint8_t>{'{', '}'}));
}

TEST_F(ArchiveBundleTest, AnIdMetTwiceKeepsOnlyTheLaterEntry)
{
    auto bundle = OpenBytes(Archive()
                                .File(IdA, 4, 1, "first", {1})
                                .File(IdB, 4, 1, "other", {2})
                                .File(IdA, 4, 2, "second", {3})
                                .End()
                                .Bytes());
    auto entries = bundle->Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The later entry takes the place of the first in the list, not a new one at the end, so the
    // other id stays second.
    EXPECT_EQ(entries[0]->Name(), "second");
    EXPECT_EQ(bundle->TryGetEntry(ObjectId::Parse(IdA))->AssetVersion(), 2u);
    EXPECT_EQ(ReadAll(*bundle->TryGetEntry(ObjectId::Parse(IdA))), std::vector<uint8_t>{3});
}

TEST_F(ArchiveBundleTest, SkippedNamesLeaveEverythingElseAsItIs)
{
    // The first name has 6 characters and the second none. Leaving names out must still move past
    // their bytes, or the data and the next chunk would be read from the wrong offset.
    auto bundle =
        OpenBytes(Archive().File(IdA, 6, 4, "mesh/a", {9, 8}).File(IdB, 5, 1, "", {7}).End().Bytes(), false);
    auto entries = bundle->Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (auto& entry : entries)
        EXPECT_EQ(entry->Name(), "");
    EXPECT_EQ(entries[0]->Id().ToString(), IdA);
    EXPECT_EQ(entries[0]->AssetType(), AssetType::Mesh);
    EXPECT_EQ(entries[0]->AssetVersion(), 4u);
    EXPECT_EQ(ReadAll(*entries[0]), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(ReadAll(*entries[1]), std::vector<uint8_t>{7});
}

TEST_F(ArchiveBundleTest, AChunkOfAnyOtherTypeEndsTheTable)
{
    // None of these is a file (1), a nested bundle (2) or the end chunk (255).
    for (uint8_t type : {uint8_t{0}, uint8_t{7}, uint8_t{254}})
    {
        Archive archive;
        archive.File(IdA, 4, 1, "kept", {1});
        archive.Chunk(type, 3, 0).b.Bytes({0, 0, 0});
        // Whatever follows is not read, even when it is not a chunk at all.
        archive.File(IdB, 4, 1, "lost", {2}).b.Text("garbage");
        auto bundle = OpenBytes(archive.Bytes());
        // The cast makes the failure message print a number, as a uint8_t would be streamed as a
        // character.
        ASSERT_EQ(bundle->Entries().size(), 1u) << int(type);
        EXPECT_EQ(bundle->TryGetEntry(ObjectId::Parse(IdB)), nullptr);
    }
}

TEST_F(ArchiveBundleTest, ForeignFilesAndDamagedTablesFailWithClearErrors)
{
    struct Case
    {
        std::string what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    auto path = dir.File("a.zvassets");
    auto wrongMagic = Archive().End().Bytes();
    // Index 3 is the last letter of the magic; index 4, changed next, is the low byte of the
    // format version, which turns 1 into 2.
    wrongMagic[3] = 'X';
    auto version2 = Archive().End().Bytes();
    version2[4] = 2;
    auto noEnd = Archive().File(IdA, 4, 1, "a", {1}).Bytes();
    auto cutData = Archive().File(IdA, 4, 1, "a", {1, 2, 3, 4}).End().Bytes();
    // Keeps everything up to the name and 2 of the 4 data bytes, 60 bytes in all, so the table is
    // whole and only the data is cut.
    cutData.resize(13 + 25 + 17 + 2 + 1 + 2);
    Archive hugeName;
    // The name claims 500 bytes where 3 follow.
    hugeName.Chunk(1, 0, 0).b.Id(IdA).U8(4).U32(1).U16(500).Text("abc");
    Archive pastEnd;
    // Declares 1000 bytes, with 10 and a 25-byte end chunk behind them. The size must be checked
    // against the file's length, since no end chunk can be found at the declared place.
    pastEnd.Chunk(1, 1000, 0).b.Id(IdA).U8(4).U32(1).U16(1).Text("a").Zeros(10);
    pastEnd.End();
    Archive overCap;
    // One byte over the cap, and marked compressed with 8 stored bytes. The refusal rests on the
    // declared size, before anything is decoded.
    overCap.Chunk(1, ArchiveBundle::MaxCompressedEntrySize + 1, 8).b.Id(IdA).U8(4).U32(1).U16(0).Zeros(8);
    overCap.End();
    Archive tinyCompressed;
    // The stored size includes the 5-byte properties block, so 3 bytes cannot hold even that.
    tinyCompressed.Chunk(1, 10, 3).b.Id(IdA).U8(4).U32(1).U16(0).Zeros(3);
    tinyCompressed.End();

    std::vector<Case> cases = {
        {"empty", {}, "File is not a zenvar archive bundle"},
        {"short", {'Z', 'V', 'A', 'B', 1}, "File is not a zenvar archive bundle"},
        {"magic", wrongMagic, "File is not a zenvar archive bundle"},
        {"version", version2, "File is not a zenvar archive bundle"},
        {"no end", noEnd, "Archive bundle '" + path + "' ends before its end chunk"},
        {"cut data", cutData,
         "Archive bundle '" + path + "' entry '" + IdA + "' runs past the end of the file"},
        {"name", hugeName.Bytes(),
         "Archive bundle '" + path + "' entry '" + IdA + "' has a name that runs past the end of the file"},
        {"past end", pastEnd.Bytes(),
         "Archive bundle '" + path + "' entry '" + IdA + "' runs past the end of the file"},
        {"cap", overCap.Bytes(),
         "Archive bundle '" + path + "' entry '" + IdA +
             "' declares 268435457 bytes, more than the limit of 268435456"},
        {"properties", tinyCompressed.Bytes(),
         "Archive bundle '" + path + "' entry '" + IdA + "' is too short for its compression properties"},
    };
    for (auto& c : cases)
    {
        dir.Write("a.zvassets", c.bytes);
        // Open itself must fail in each case; no entry is read.
        EXPECT_EQ(InvalidDataOf([&] { ArchiveBundle::Open(path, true); }), c.message) << c.what;
    }
    EXPECT_THROW(ArchiveBundle::Open(dir.File("missing.zvassets"), true), FileNotFoundException);
}

// --- Compressed entries ----------------------------------------------------------

TEST_F(ArchiveBundleTest, ACompressedEntryDecodesToExactlyItsSizeInMemoryFromPositionZero)
{
    auto data = Pattern(100'000);
    auto stored = ArchiveLzma::Encode(data);
    Archive archive;
    // The non-zero second size marks the entry as compressed. It counts the stored bytes,
    // properties block included, while the first size is the length after decoding.
    archive.Chunk(1, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(stored.size()))
        .b.Id(IdA)
        .U8(4)
        .U32(1)
        .U16(1)
        .Text("z")
        .Bytes(stored);
    // A plain entry behind the compressed one shows that the table moves on by the stored size,
    // not by the 100,000 decoded bytes.
    archive.File(IdB, 4, 1, "after", {5}).End();
    auto bundle = OpenBytes(archive.Bytes());
    auto stream = bundle->TryGetEntry(ObjectId::Parse(IdA))->OpenRead();
    EXPECT_EQ(stream->Length(), 100'000);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(StreamExtensions::ReadAllBytes(*stream, -1), data);
    EXPECT_EQ(ReadAll(*bundle->TryGetEntry(ObjectId::Parse(IdB))), std::vector<uint8_t>{5});
}

TEST_F(ArchiveBundleTest, CompressedEntriesWithAnEndMarkerAreReadToo)
{
    auto data = Pattern(5000);
    auto stored = LzmaReference::EncodeStoredWithEndMarker(data, 1 << 16);
    Archive archive;
    archive.Chunk(1, 5000, static_cast<uint32_t>(stored.size())).b.Id(IdA).U8(4).U32(1).U16(0).Bytes(stored);
    archive.End();
    EXPECT_EQ(ReadAll(*OpenBytes(archive.Bytes())->TryGetEntry(ObjectId::Parse(IdA))), data);
}

TEST_F(ArchiveBundleTest, CorruptOrShortCompressedDataFailsWhenOpened)
{
    auto data = Pattern(5000);
    auto stored = ArchiveLzma::Encode(data);
    auto corrupt = stored;
    // Starts at 5 to leave the properties block intact, so the decoder starts normally and fails
    // on the data.
    for (size_t i = 5; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    struct Case
    {
        std::string what;
        std::vector<uint8_t> bytes;
        uint32_t declared;
    };
    // The chunk declares the size of the cut half, so the table is consistent and the bundle still
    // opens.
    auto cut =
        std::vector<uint8_t>(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(stored.size() / 2));
    auto badProperties = stored;
    badProperties[0] = 0xFF;
    std::vector<Case> cases = {{"corrupt", corrupt, 5000},
                               {"cut", cut, 5000},
                               {"properties", badProperties, 5000},
                               {"declared larger", stored, 6000}};
    for (auto& c : cases)
    {
        Archive archive;
        archive.Chunk(1, c.declared, static_cast<uint32_t>(c.bytes.size()))
            .b.Id(IdA)
            .U8(4)
            .U32(1)
            .U16(0)
            .Bytes(c.bytes);
        archive.End();
        // The bundle pointer is a temporary that is gone after this statement, so the entry has to
        // open without the caller holding the bundle.
        auto entry = OpenBytes(archive.Bytes())->TryGetEntry(ObjectId::Parse(IdA));
        // The error must come from OpenRead, not from a later read, so a caller never gets a
        // stream over damaged data in these cases.
        std::string message = InvalidDataOf([&] { entry->OpenRead(); });
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the detail after it free.
        EXPECT_EQ(message.rfind(
                      "Archive bundle '" + dir.File("a.zvassets") + "' entry '" + IdA + "' is corrupt: ", 0),
                  0u)
            << c.what << ": " << message;
    }
}

// --- Writing ------------------------------------------------------------------------

TEST_F(ArchiveBundleTest, TheWriterProducesTheExactLayout)
{
    MemoryStream stream;
    {
        ArchiveBundleWriter writer(stream, AssetType::Room, 7, true);
        writer.WriteFile(IdA, "a", std::vector<uint8_t>{1, 2, 3}, AssetType::Image, 3, false);
        writer.WriteBundleStart("n", AssetType::Prefab, 5);
        writer.WriteFile(IdB, "", std::vector<uint8_t>{9}, AssetType::Mesh, 1, false);
        writer.WriteBundleEnd();
        // The destructor still runs at the end of the scope, and must add nothing: the expected
        // bytes hold one outer end chunk.
        writer.Dispose();
    }
    ByteBuilder expected;
    expected.Text("ZVAB").U32(1).U8(2).U32(7);
    expected.U8(1).U32(3).U32(0).Zeros(16).Id(IdA).U8(4).U32(3).U16(1).Text("a").U8(1).U8(2).U8(3);
    // The nested bundle: 13 header + 25 + 17 + 2 + 1 file + 25 end = 83 bytes of data.
    expected.U8(2).U32(83).U32(0).Zeros(16).Zeros(12).U8(3).U32(5).U16(1).Text("n");
    // A nested bundle's data is an archive of its own, with the magic, format version, type and
    // version repeated.
    expected.Text("ZVAB").U32(1).U8(3).U32(5);
    expected.U8(1).U32(1).U32(0).Zeros(16).Id(IdB).U8(6).U32(1).U16(0).U8(9);
    // The first end chunk closes the nested archive and is part of its 83 bytes; the second closes
    // the outer one.
    expected.U8(255).U32(0).U32(0).Zeros(16);
    expected.U8(255).U32(0).U32(0).Zeros(16);
    EXPECT_EQ(stream.ToArray(), expected.Get());
}

TEST_F(ArchiveBundleTest, TheWriterStoresCompressedEntriesWithTheDefaultPropertiesBlock)
{
    auto data = Pattern(70'000);
    MemoryStream stream;
    {
        // Nothing disposes this writer explicitly. Leaving the scope must write the end chunk, the
        // last 25 bytes in the size check below.
        ArchiveBundleWriter writer(stream, AssetType::Unknown, 0, true);
        writer.WriteFile(IdA, "c", data, AssetType::Json, 2, true);
    }
    auto bytes = stream.ToArray();
    const size_t chunk = 13;
    EXPECT_EQ(bytes[chunk], 1);
    // Sizes are stored low byte first: 70,000 is 0x00011170, so the bytes are 70 11 01 00.
    uint32_t uncompressed =
        bytes[chunk + 1] | bytes[chunk + 2] << 8 | bytes[chunk + 3] << 16 | bytes[chunk + 4] << 24;
    uint32_t compressed =
        bytes[chunk + 5] | bytes[chunk + 6] << 8 | bytes[chunk + 7] << 16 | bytes[chunk + 8] << 24;
    EXPECT_EQ(uncompressed, 70'000u);
    ASSERT_GT(compressed, 5u);
    EXPECT_LT(compressed, 70'000u);
    const size_t dataStart = chunk + 25 + 17 + 2 + 1;
    ASSERT_EQ(bytes.size(), dataStart + compressed + 25);
    // The slice begins with the properties block. Its first byte is (pb * 5 + lp) * 9 + lc = (2 *
    // 5 + 0) * 9 + 3 = 93, or 0x5D; the next four are the dictionary size, low byte first:
    // 0x400000.
    std::vector<uint8_t> stored(bytes.begin() + dataStart, bytes.begin() + dataStart + compressed);
    // lc 3, lp 0, pb 2 and a 4 MiB dictionary.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 5),
              (std::vector<uint8_t>{0x5D, 0, 0, 0x40, 0}));
    EXPECT_EQ(LzmaReference::DecodeStored(stored, data.size()), data);
    dir.Write("c.zvassets", bytes);
    EXPECT_EQ(ReadAll(*ArchiveBundle::Open(dir.File("c.zvassets"), true)->TryGetEntry(ObjectId::Parse(IdA))),
              data);
}

TEST_F(ArchiveBundleTest, ANestedBundleIsOneEntryWithTheEmptyIdHoldingAWholeArchive)
{
    auto path = dir.File("n.zvassets");
    {
        // Declared before the writer so that it is destroyed after it: the writer finishes the
        // archive while the file still exists.
        auto file = FileStream::Create(path);
        ArchiveBundleWriter writer(*file, AssetType::World, 1);
        writer.WriteFile(IdA, "top", std::vector<uint8_t>{1}, AssetType::Image, 1, false);
        writer.WriteBundleStart("room", AssetType::Room, 4);
        writer.WriteFile(IdB, "inner", Pattern(300), AssetType::Mesh, 2, true);
        writer.WriteBundleStart("deeper", AssetType::Prefab, 1);
        writer.WriteFile(IdC, "deepest", std::vector<uint8_t>{4, 4}, AssetType::Image, 1, false);
        writer.WriteBundleEnd();
        writer.WriteBundleEnd();
        // Both nested bundles are closed by now, so this entry belongs to the outer archive. It
        // reuses the id of the deepest one with other data.
        writer.WriteFile(IdC, "last", std::vector<uint8_t>{3}, AssetType::Image, 1, false);
    }
    auto outer = ArchiveBundle::Open(path, true);
    auto entries = outer->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]->Id(), ObjectId());
    EXPECT_EQ(entries[1]->Name(), "room");
    EXPECT_EQ(entries[1]->AssetType(), AssetType::Room);
    // Ids inside a nested bundle are not visible from the outer one. For the id used at both
    // levels, the outer data {3} is returned, not {4, 4}.
    EXPECT_EQ(outer->TryGetEntry(ObjectId::Parse(IdB)), nullptr);
    EXPECT_EQ(ReadAll(*outer->TryGetEntry(ObjectId::Parse(IdC))), std::vector<uint8_t>{3});

    auto nestedBytes = ReadAll(*entries[1]);
    EXPECT_EQ(std::string(nestedBytes.begin(), nestedBytes.begin() + 4), "ZVAB");
    dir.Write("inner.zvassets", nestedBytes);
    auto inner = ArchiveBundle::Open(dir.File("inner.zvassets"), true);
    // The inner file and the deeper bundle, which is again a single entry at this level.
    ASSERT_EQ(inner->Entries().size(), 2u);
    EXPECT_EQ(ReadAll(*inner->TryGetEntry(ObjectId::Parse(IdB))), Pattern(300));
}

TEST_F(ArchiveBundleTest, TheWriterRefusesWhatTheFormatCannotHold)
{
    MemoryStream stream;
    ArchiveBundleWriter writer(stream, AssetType::Unknown, 0, true);
    // The name's length is stored in 16 bits, so 65,535 is the longest that fits.
    EXPECT_THROW(
        writer.WriteFile(IdA, std::string(65'536, 'n'), std::vector<uint8_t>{}, AssetType::Image, 0, false),
        ArgumentException);
    EXPECT_NO_THROW(
        writer.WriteFile(IdA, std::string(65'535, 'n'), std::vector<uint8_t>{}, AssetType::Image, 0, false));
    // No nested bundle is open, so there is nothing to end.
    EXPECT_THROW(writer.WriteBundleEnd(), InvalidOperationException);
    // A nested bundle left open is closed before the outer end chunk.
    writer.WriteBundleStart("open", AssetType::Room, 0);
    writer.Dispose();
    dir.Write("w.zvassets", stream.ToArray());
    auto bundle = ArchiveBundle::Open(dir.File("w.zvassets"), true);
    // The accepted file and the nested bundle. The refused file must have left nothing in the
    // stream, or the table would not read back like this.
    ASSERT_EQ(bundle->Entries().size(), 2u);
    // An empty nested bundle is still a header and an end chunk.
    EXPECT_EQ(bundle->Entries()[1]->Size(), 13u + 25u);
}

// --- The loader -----------------------------------------------------------------------

class ArchiveLoaderTest : public AssetManagerFixture
{
protected:
    TempDirectory dir;
};

TEST_F(ArchiveLoaderTest, AFileUrlOpensThePathAfterItsPrefixWithNames)
{
    auto path = dir.File("world.zvassets");
    {
        auto file = FileStream::Create(path);
        ArchiveBundleWriter writer(*file, AssetType::World, 1);
        writer.WriteFile(IdA, "hero", std::vector<uint8_t>{1}, AssetType::Image, 1, false);
    }
    // The path brings its own leading slash, so the address has four in a row and the text after
    // the prefix is the path unchanged.
    ASSERT_EQ(path[0], '/');
    // Has to come before the load, which finds the archive loader through this registration.
    ArchiveBundle::RegisterLoader();
    auto bundle = Run([&] { return manager->LoadBundleAsync("file:///" + path); }).Result();
    auto archive = std::dynamic_pointer_cast<ArchiveBundle>(bundle);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->Path(), path);
    EXPECT_EQ(archive->TryGetEntry(ObjectId::Parse(IdA))->Name(), "hero");
    EXPECT_EQ(manager->Bundles(), std::vector<std::shared_ptr<Bundle>>{bundle});

    // Its entries load by id through the manager.
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry> e)
    {
        // Copies the entry's name into the image's address, so the check for "hero" below proves
        // that the right entry reached the hook.
        auto image = std::make_shared<ImageLike>(1);
        image->SetUrl(e->Name());
        return Tasks::FromResult(std::shared_ptr<Asset>(image));
    };
    auto asset = Run([&] { return manager->LoadAssetAsync<ImageLike>(ObjectId::Parse(IdA)); }).Result();
    EXPECT_EQ(asset->Url(), "hero");
    EXPECT_EQ(asset->BundleEntry()->Bundle(), bundle);

    // The call itself does not throw; the error is kept and comes out of Result.
    auto missing = Run([&] { return manager->LoadBundleAsync("file:///" + dir.File("none.zvassets")); });
    EXPECT_THROW(missing.Result(), FileNotFoundException);
}

TEST(ConcurrencyArchiveBundle, EntriesOfOneArchiveAreReadFromManyThreadsAtOnce)
{
    TempDirectory dir;
    auto path = dir.File("many.zvassets");
    std::vector<std::string> ids;
    {
        auto file = FileStream::Create(path);
        ArchiveBundleWriter writer(*file, AssetType::Unknown, 0);
        for (int i = 0; i < 16; ++i)
        {
            // Ids must differ, since a repeated one would replace the earlier entry. They count
            // from 1, not from 0.
            ids.push_back(ObjectId(static_cast<uint64_t>(i + 1)).ToString());
            // Sizes run from 2000 to 3500 in steps of 100, so reading the wrong entry gives a
            // wrong length at once.
            auto data = Pattern(2000 + static_cast<size_t>(i) * 100);
            // Even indexes are compressed and odd ones are not, which mixes both ways of reading.
            writer.WriteFile(ids.back(), "e" + std::to_string(i), data, AssetType::Image, 1, i % 2 == 0);
        }
    }
    auto bundle = ArchiveBundle::Open(path, true);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                {
                    // Threads start 5 entries apart and step by one: thread 3 in round 4 reads
                    // entry 19 % 16 = 3. With 20 rounds, each thread reaches all 16 entries.
                    int i = (t * 5 + round) % 16;
                    if (ReadAll(*bundle->TryGetEntry(ObjectId::Parse(ids[static_cast<size_t>(i)]))) !=
                        Pattern(2000 + static_cast<size_t>(i) * 100))
                        ++mismatches;
                }
            });
    // Joining first makes the count final, and keeps the bundle and ids alive while the threads
    // use them by reference.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
