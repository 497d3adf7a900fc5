/*
 * Pins down the binary asset format from both sides. Writer output is compared with bytes
 * assembled by hand, and the reader is fed such bytes directly, so a mistake shared by writer and
 * reader cannot cancel out. A stream is a 13-byte header followed by chunks, each made of a 32-bit
 * size, a 32-bit id and the body, with numbers in little-endian order. The JSON test alone sends
 * the writer's output through the reader.
 */
#include "AssetTestSupport.h"

#include "assets/BinaryAssetReader.h"
#include "assets/BinaryAssetWriter.h"
#include "assets/KeyNotFoundException.h"
#include "core/CoreExceptions.h"
#include "core/MemoryStream.h"

#include <nlohmann/json.hpp>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;

namespace
{

// The header is 4 bytes of magic, 4 of format version, 1 of asset type and 4 of asset version, so
// the first chunk starts at offset 13. The two versions are separate: the format version is fixed
// at 1 here, the asset version is the caller's.
ByteBuilder Header(uint8_t type = 6, uint32_t version = 2)
{
    ByteBuilder b;
    b.Text("ZVBA").U32(1).U8(type).U32(version);
    return b;
}

std::unique_ptr<Stream> Over(const std::vector<uint8_t>& bytes)
{
    return std::make_unique<MemoryStream>(bytes);
}

// Joins the exception's type and message so that one comparison checks both. A call that does not
// throw gives "no error", which then shows up in the mismatch.
std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return ExceptionTypeName(e) + ": " + e.what();
    }
    return "no error";
}

TEST(BinaryAssetWriter, WritesTheExactLayout)
{
    MemoryStream stream;
    {
        BinaryAssetWriter writer(stream, AssetType::Mesh, 2, true);
        writer.WriteBytes(1, std::vector<uint8_t>{0xAA, 0xBB});
        // An empty body still gets its 8 bytes of size and id.
        writer.WriteBytes(0x01020304, std::vector<uint8_t>{});
        writer.WriteJson(3, nlohmann::json{{"a", 1}});
    }
    ByteBuilder expected = Header(6, 2);
    expected.U32(2).U32(1).U8(0xAA).U8(0xBB);
    expected.U32(0).U32(0x01020304);
    expected.U32(7).U32(3).Text(R"({"a":1})");
    EXPECT_EQ(stream.ToArray(), expected.Get());
    // The chunk id 1 follows the chunk's size as 01 00 00 00.
    auto bytes = stream.ToArray();
    // Offset 17 is the 13-byte header plus the 4-byte size of the first chunk.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 17, bytes.begin() + 21),
              (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(BinaryAssetWriter, AnOpenedChunkReadsBackLikeAWholeOne)
{
    MemoryStream whole;
    MemoryStream opened;
    {
        BinaryAssetWriter a(whole, AssetType::Animation, 1, true);
        a.WriteBytes(0, std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
        a.WriteBytes(1, std::vector<uint8_t>{7});
        BinaryAssetWriter b(opened, AssetType::Animation, 1, true);
        BinaryWriter& w = b.BeginWrite(0);
        // In little-endian order 0x0201 gives 01 02 and 0x06050403 gives 03 04 05 06, the same six
        // bytes that the other writer received whole.
        w.Write(uint16_t{0x0201});
        w.Write(uint32_t{0x06050403});
        b.EndWrite();
        b.BeginWrite(1).Write(uint8_t{7});
        b.EndWrite();
        EXPECT_THROW(b.EndWrite(), InvalidOperationException);
        // Chunk 9 is left open on purpose, since only an open chunk makes a second BeginWrite
        // fail.
        b.BeginWrite(9);
        EXPECT_THROW(b.BeginWrite(10), InvalidOperationException);
    }
    auto wholeBytes = whole.ToArray();
    auto openedBytes = opened.ToArray();
    // Cuts off whatever the unfinished chunk 9 added. The part compared is 36 bytes: 13 of header,
    // 8 + 6 for chunk 0 and 8 + 1 for chunk 1.
    openedBytes.resize(wholeBytes.size());
    EXPECT_EQ(openedBytes, wholeBytes);
}

TEST(BinaryAssetReader, IndexesEveryChunkAndReadsThemInAnyOrder)
{
    // The chunks lie in the order 0, 5, 1, with bodies of 3, 0 and 4 bytes, so ids follow neither
    // position nor sequence.
    auto bytes = Header(17, 3).U32(3).U32(0).Text("abc").U32(0).U32(5).U32(4).U32(1).U32(0x11223344).Get();
    BinaryAssetReader reader(Over(bytes));
    EXPECT_EQ(reader.AssetType(), AssetType::Animation);
    EXPECT_EQ(reader.AssetVersion(), 3u);
    EXPECT_EQ(reader.ReadBytes(5), std::vector<uint8_t>{});

    BinaryReader* second = reader.TryRead(1);
    ASSERT_NE(second, nullptr);
    // The sum is the file header, chunk 0's header and body, the header of the empty chunk 5, and
    // chunk 1's own header: the reader stands at offset 40, on the first body byte.
    EXPECT_EQ(second->BaseStream().Position(), 13 + 8 + 3 + 8 + 8);
    EXPECT_EQ(second->ReadUInt32(), 0x11223344u);
    BinaryReader* first = reader.TryRead(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ReadByte(), 'a');
    // One byte of this chunk was just consumed, yet all three come back, so ReadBytes starts from
    // the chunk's beginning and not from the current position.
    EXPECT_EQ(reader.ReadBytes(0), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(reader.TryRead(2), nullptr);
    EXPECT_EQ(ErrorOf([&] { reader.ReadBytes(4000000000u); }),
              "KeyNotFoundException: ChunkId '4000000000' not found");
}

TEST(BinaryAssetReader, AHeaderAloneHasNoChunks)
{
    BinaryAssetReader reader(Over(Header().Get()));
    EXPECT_EQ(reader.TryRead(0), nullptr);
    EXPECT_THROW(reader.ReadBytes(0), KeyNotFoundException);
}

TEST(BinaryAssetReader, JsonChunksRoundTrip)
{
    MemoryStream stream;
    nlohmann::json value = {{"name", "wave"}, {"frames", {1, 2, 3}}, {"loop", true}};
    {
        BinaryAssetWriter writer(stream, AssetType::Animation, 1, true);
        writer.WriteJson(0, value);
        // This is valid JSON but an array, so the error expected below concerns the kind of value,
        // not its syntax.
        writer.WriteBytes(1, std::vector<uint8_t>{'[', '1', ']'});
    }
    BinaryAssetReader reader(Over(stream.ToArray()));
    EXPECT_EQ(reader.ReadJson(0), value);
    EXPECT_EQ(ErrorOf([&] { reader.ReadJson(1); }),
              "InvalidDataException: Binary asset chunk 1 does not hold a JSON object");
}

TEST(BinaryAssetReader, ForeignOrDamagedStreamsFailTheReader)
{
    auto wrongMagic = Header().Get();
    wrongMagic[0] = 'X';
    auto version2 = Header().Get();
    // Byte 4 is the low byte of the format version, right after the magic, so this changes 1 to 2
    // and leaves the asset version alone.
    version2[4] = 2;
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The later cases break the chunk list: id 7 appears twice, a body declared as 100 bytes has
    // 99, and a chunk header stops after 4 of its 8 bytes. The last error names offset 13, where
    // that header begins.
    std::vector<Case> cases = {
        {{}, "InvalidDataException: File is not a Binary asset"},
        {{'Z', 'V', 'B', 'A'}, "InvalidDataException: File is not a Binary asset"},
        {wrongMagic, "InvalidDataException: File is not a Binary asset"},
        {version2, "InvalidDataException: Unsupported Binary asset version 2"},
        {Header().U32(1).U32(7).U8(0).U32(0).U32(7).U8(1).Get(),
         "ArgumentException: An item with the same key has already been added. Key: 7"},
        {Header().U32(100).U32(7).Zeros(99).Get(),
         "InvalidDataException: Binary asset chunk 7 runs past the end of the stream"},
        {Header().U32(0).Get(), "InvalidDataException: Binary asset ends inside a chunk header at offset 13"},
    };
    // Constructing the reader is enough to raise these errors, because it indexes the chunks up
    // front; no chunk is asked for.
    for (auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { BinaryAssetReader reader(Over(c.bytes)); }), c.error);
}

} // namespace
