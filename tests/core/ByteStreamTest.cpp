/*
 * Checks the byte-level readers and writers of the core library: CCZ and LZMA decompression, hex
 * and MD5 text, big-endian and little-endian reads, length-prefixed strings, and stream helpers
 * for values, structs and whole streams. CczFile builds containers and Payload their contents;
 * tests then damage one place and pin which exception that raises. Round-trip tests write through
 * a BinaryWriter into a MemoryStream, move the position back to the start and read the same stream
 * with a BinaryReader.
 */
#include "core/BigEndianBinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/ByteArrayUtility.h"
#include "core/CoreExceptions.h"
#include "core/MemoryStream.h"
#include "core/StreamExtensions.h"

#include <gtest/gtest.h>

#include <lzma.h>
#include <numeric>
#include <zlib.h>

using namespace Zenvar;

namespace
{

// A CCZ file: header fields as given, then a zlib stream of `payload` (whose two
// header bytes the reader skips and whose checksum it ignores).
struct CczFile
{
    uint8_t signature[4] = {'C', 'C', 'Z', '!'};
    uint16_t compression = 0;
    uint16_t version = 2;
    uint32_t reserved = 0;
    // A signed 64-bit field has room for the -1 marker beside every 32-bit length.
    int64_t declaredLength = -1; // -1: the payload's length

    // Lays the header out as 4 + 2 + 2 + 4 + 4 = 16 bytes, with its numbers big-endian, and puts
    // the zlib stream after it. The two zlib header bytes take offsets 16 and 17, so deflate data
    // starts at 18; the corruption and truncation tests rely on this. The header is not checked
    // against the payload, so a test can build a file that contradicts itself.
    std::vector<uint8_t> Build(const std::vector<uint8_t>& payload) const
    {
        std::vector<uint8_t> out(signature, signature + 4);
        auto be16 = [&](uint16_t v)
        {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        };
        // Shifts by 24, 16, 8 and 0 put the highest byte first: 200000, or 0x00030D40, becomes 00
        // 03 0D 40.
        auto be32 = [&](uint32_t v)
        {
            for (int s = 24; s >= 0; s -= 8)
                out.push_back(static_cast<uint8_t>(v >> s));
        };
        be16(compression);
        be16(version);
        be32(reserved);
        be32(static_cast<uint32_t>(declaredLength < 0 ? payload.size()
                                                      : static_cast<uint64_t>(declaredLength)));
        // compress2 takes the buffer's capacity in size and leaves the number of bytes written
        // there, so the vector is cut to it afterwards. Without the cut, unused bytes would trail
        // the stream and the last byte of the file would no longer belong to the checksum.
        uLongf size = compressBound(static_cast<uLong>(payload.size()));
        std::vector<uint8_t> z(size);
        compress2(z.data(), &size, payload.data(), static_cast<uLong>(payload.size()), 9);
        z.resize(size);
        out.insert(out.end(), z.begin(), z.end());
        return out;
    }
};

// Gives the same bytes for the same n, so a test can call it again for the expected value. i * 31
// alone would repeat every 256 bytes; mixing in i >> 7 changes the pattern every 128, as at i =
// 128, where 0x80 becomes 0x81. The result still compresses well.
std::vector<uint8_t> Payload(size_t n)
{
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>((i * 31) ^ (i >> 7));
    return p;
}

// Returns an empty text when nothing is thrown, so comparing with a real message also fails if the
// action succeeds. Only exceptions derived from std::exception are caught.
std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}

} // namespace

TEST(CczReader, DecodesValidContainers)
{
    auto payload = Payload(200000);
    struct Case
    {
        const char* name;
        CczFile file;
        int offset;
    };
    CczFile v0;
    v0.version = 0;
    CczFile reserved;
    reserved.reserved = 0xDEADBEEF;
    const Case cases[] = {{"version 2", CczFile{}, 0},
                          {"version 0", v0, 0},
                          {"non-zero reserved", reserved, 0},
                          {"at an offset", CczFile{}, 5}};
    for (const auto& c : cases)
    {
        auto bytes = c.file.Build(payload);
        // Five filler bytes move the signature to index 5, so the reader has to count its header
        // positions from the offset and not from the start of the buffer.
        bytes.insert(bytes.begin(), static_cast<size_t>(c.offset), 0x77);
        EXPECT_EQ(ByteArrayUtility::DecompressCCZ(bytes, c.offset), payload) << c.name;
    }
}

TEST(CczReader, WrongChecksumIsNotNoticed)
{
    auto bytes = CczFile{}.Build(Payload(1000));
    // A zlib stream ends with its four-byte Adler-32 checksum, so this flips checksum bits and
    // leaves the deflate data whole.
    bytes.back() ^= 0xFF;
    EXPECT_EQ(ByteArrayUtility::DecompressCCZ(bytes), Payload(1000));
}

TEST(CczReader, HeaderChecksFailWithTheirMessages)
{
    CczFile badSignature;
    badSignature.signature[3] = 0x3F;
    CczFile zlibType;
    zlibType.compression = 1;
    CczFile v3;
    v3.version = 3;
    struct Case
    {
        CczFile file;
        const char* message;
    };
    // Each file breaks one header field and keeps a good body, so the error can come only from
    // that field. The whole message is compared because the first text is a prefix of the other
    // two.
    const Case cases[] = {{badSignature, "Unsupported CCZ"},
                          {zlibType, "Unsupported CCZ compression type"},
                          {v3, "Unsupported CCZ version"}};
    for (const auto& c : cases)
    {
        auto bytes = c.file.Build(Payload(100));
        EXPECT_THROW(ByteArrayUtility::DecompressCCZ(bytes), InvalidOperationException) << c.message;
        EXPECT_EQ(MessageOf([&] { ByteArrayUtility::DecompressCCZ(bytes); }), c.message);
    }
}

TEST(CczReader, BodiesThatDoNotMatchTheirLengthAreErrors)
{
    auto payload = Payload(5000);
    // The body inflates to 5000 bytes in all three files: one header promises 1000 more, one 1000
    // fewer, and one a length just above the reader's limit.
    CczFile longer;
    longer.declaredLength = 6000;
    CczFile shorter;
    shorter.declaredLength = 4000;
    CczFile huge;
    huge.declaredLength = static_cast<int64_t>(ByteArrayUtility::MaxCczLength) + 1;
    for (const CczFile& file : {longer, shorter, huge})
        EXPECT_THROW(ByteArrayUtility::DecompressCCZ(file.Build(payload)), InvalidDataException);

    // A body cut short: never a zero-padded success.
    auto truncated = CczFile{}.Build(payload);
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(ByteArrayUtility::DecompressCCZ(truncated), InvalidDataException);

    auto corrupt = CczFile{}.Build(payload);
    // Offset 18 is the first deflate byte. 0xFF there sets both block-type bits, which is a
    // reserved type, so inflating fails at the very first block.
    for (size_t i = 18; i < 40; ++i)
        corrupt[i] = 0xFF;
    EXPECT_THROW(ByteArrayUtility::DecompressCCZ(corrupt), InvalidDataException);
}

TEST(CczReader, TruncatedHeadersAndOffsets)
{
    auto bytes = CczFile{}.Build(Payload(10));
    // These lengths all end inside the 16-byte header or the two zlib bytes after it; 17 is the
    // longest that does. A missing header gives EndOfStreamException, while a body cut short gives
    // InvalidDataException.
    for (size_t n : {0, 3, 4, 10, 15, 17})
        EXPECT_THROW(ByteArrayUtility::DecompressCCZ(std::span<const uint8_t>(bytes.data(), n)),
                     EndOfStreamException)
            << n;
    // A start past the end counts as missing data, but a negative one is a bad argument.
    EXPECT_THROW(ByteArrayUtility::DecompressCCZ(bytes, static_cast<int>(bytes.size()) + 1),
                 EndOfStreamException);
    EXPECT_THROW(ByteArrayUtility::DecompressCCZ(bytes, -1), ArgumentOutOfRangeException);
    // An empty declared body with a finished deflate stream.
    EXPECT_TRUE(ByteArrayUtility::DecompressCCZ(CczFile{}.Build({})).empty());
}

TEST(ByteArrayUtility, DecompressChoosesByExactExtension)
{
    std::vector<uint8_t> plain{1, 2, 3};
    // The comparison respects case, so ".CCZ" hands the bytes back unchanged, just as an unrelated
    // extension does. A null input stays null even for ".ccz".
    EXPECT_EQ(ByteArrayUtility::Decompress(plain, ".CCZ"), plain);
    EXPECT_EQ(ByteArrayUtility::Decompress(plain, ".png"), plain);
    EXPECT_EQ(ByteArrayUtility::Decompress(std::nullopt, ".ccz"), std::nullopt);
    auto payload = Payload(300);
    EXPECT_EQ(ByteArrayUtility::Decompress(CczFile{}.Build(payload), ".ccz"), payload);
}

TEST(ByteArrayUtility, LzmaRoundTripThroughTheAloneHeader)
{
    auto payload = Payload(50000);
    // The result has no properties or size in front, so the test builds the 13-byte header itself:
    // 5 bytes of properties, then 8 of size.
    auto raw = ByteArrayUtility::CompressLZMA(payload);
    EXPECT_LT(raw.size(), payload.size());

    // Properties of the default settings, then a size the reader skips.
    lzma_options_lzma options;
    // lzma_lzma_preset returns true on failure, hence the inverted check. The properties must suit
    // the data, so this test holds only while CompressLZMA uses settings that match the default
    // preset.
    ASSERT_FALSE(lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT));
    lzma_filter filter{LZMA_FILTER_LZMA1, &options};
    uint8_t props[5];
    ASSERT_EQ(lzma_properties_encode(&filter, props), LZMA_OK);
    std::vector<uint8_t> file(props, props + 5);
    // As a size this would be absurdly large, so a reader that trusted the field could not return
    // the payload.
    file.insert(file.end(), 8, 0xAB);
    file.insert(file.end(), raw.begin(), raw.end());
    EXPECT_EQ(ByteArrayUtility::DecompressLZMA(file), payload);
    EXPECT_EQ(ByteArrayUtility::Decompress(file, ".xz"), payload);

    // Twelve bytes are one short of the 13-byte header.
    EXPECT_THROW(ByteArrayUtility::DecompressLZMA(std::span<const uint8_t>(file.data(), 12)),
                 InvalidDataException);
    // A body that ends early must raise an error and not yield the part decoded so far.
    auto truncated = file;
    truncated.resize(truncated.size() - 10);
    EXPECT_THROW(ByteArrayUtility::DecompressLZMA(truncated), InvalidDataException);
    auto badProps = file;
    // The first property byte packs three settings as (pb * 5 + lp) * 9 + lc, which is at most (4
    // * 5 + 4) * 9 + 8 = 224, so 0xFF cannot be decoded.
    badProps[0] = 0xFF;
    EXPECT_THROW(ByteArrayUtility::DecompressLZMA(badProps), InvalidDataException);
}

TEST(ByteArrayUtility, HexAndMd5)
{
    const uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    // Each byte gives two lower-case digits, so 0x0F keeps its leading zero.
    EXPECT_EQ(ByteArrayUtility::ToHashString(bytes), "00ab0f");
    const std::string abc = "abc";
    EXPECT_EQ(ByteArrayUtility::ToMD5Hash(
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(abc.data()), 3)),
              "900150983cd24fb0d6963f7d28e17f72");
    // Empty input yields no hash here, although MD5 itself defines one for it.
    EXPECT_EQ(ByteArrayUtility::ToMD5Hash({}), std::nullopt);
}

TEST(BigEndianBinaryReader, IntegersAreBigEndianOtherReadsLittleEndian)
{
    std::vector<uint8_t> bytes{0x00, 0x00, 0x01, 0x02, // uint32 258
                               0xFF, 0xFE,             // int16 -2
                               0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                               0x07, 0x08, 0x00, 0x00, 0x80, 0x3F, // float 1.0, little-endian
                               0x7F};
    // The values take 4 + 2 + 8 + 4 + 1 = 19 bytes, so a read of the wrong width shifts what
    // follows and the last ReadByte no longer meets the end.
    auto stream = MemoryStream::View(bytes);
    BigEndianBinaryReader reader(stream);
    EXPECT_EQ(reader.ReadUInt32(), 258u);
    EXPECT_EQ(reader.ReadInt16(), -2);
    EXPECT_EQ(reader.ReadUInt64(), 0x0102030405060708ull);
    EXPECT_EQ(reader.ReadSingle(), 1.0f);
    EXPECT_EQ(reader.ReadByte(), 0x7F);
    EXPECT_THROW(reader.ReadByte(), EndOfStreamException);

    auto shortStream = MemoryStream::View(std::span<const uint8_t>(bytes.data(), 3));
    BigEndianBinaryReader shortReader(shortStream);
    EXPECT_THROW(shortReader.ReadUInt32(), EndOfStreamException);
}

TEST(BinaryReaderWriter, TextsAndLengthPrefixes)
{
    MemoryStream stream;
    BinaryWriter writer(stream, true);
    writer.Write(std::string_view("h\xc3\xa9llo"));
    // 300 does not fit in seven bits, so its length prefix needs a second byte. The -1 below has
    // all 32 bits set and needs five.
    writer.Write(std::string(300, 'x'));
    writer.Write7BitEncodedInt(-1);
    stream.SetPosition(0);
    BinaryReader reader(stream, true);
    EXPECT_EQ(reader.ReadString(), "h\xc3\xa9llo");
    EXPECT_EQ(reader.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(reader.Read7BitEncodedInt(), -1);

    // A claimed length beyond the data, and an over-long length prefix.
    std::vector<uint8_t> claims{0xFF, 0xFF, 0x03, 'a'};
    // The prefix holds seven bits per byte, lowest first: 127 + 127 * 128 + 3 * 16384 = 65535
    // bytes are claimed and one is present.
    auto s1 = MemoryStream::View(claims);
    EXPECT_THROW(BinaryReader(s1).ReadString(), EndOfStreamException);
    // Five groups of seven bits already cover 32, so a fifth byte that still announces another
    // makes the prefix malformed.
    std::vector<uint8_t> tooLong{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    auto s2 = MemoryStream::View(tooLong);
    EXPECT_THROW(BinaryReader(s2).ReadString(), FormatException);
}

TEST(StreamExtensions, ValueEncodingsRoundTrip)
{
    // Elements differ from one another, such as 23.5 at row 2, column 3, so a transposed matrix
    // cannot compare equal. Halves are exact in binary, which allows comparing the floats
    // directly.
    Engine::Matrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = static_cast<float>(r * 10 + c) + 0.5f;
    MemoryStream stream;
    BinaryWriter writer(stream, true);
    StreamExtensions::Write(writer, m);
    StreamExtensions::Write(writer, Engine::Vector2(1.5f, -2));
    StreamExtensions::Write(writer, Engine::Vector3(3, 4, 5));
    StreamExtensions::Write(writer, Engine::Color32(1, 2, 3, 4));

    auto bytes = stream.ToArray();
    // The values follow each other without tags or padding. The size is asserted first because the
    // checks below take the first row and the colour by position.
    ASSERT_EQ(bytes.size(), 64u + 8 + 12 + 4);
    // The first four floats on disk are the first row.
    auto firstRow = MemoryStream::View(std::span<const uint8_t>(bytes.data(), 16));
    BinaryReader rowReader(firstRow);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rowReader.ReadSingle(), m(0, c));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{1, 2, 3, 4}));

    stream.SetPosition(0);
    BinaryReader reader(stream, true);
    EXPECT_EQ(StreamExtensions::ReadMatrix4x4(reader), m);
    EXPECT_EQ(StreamExtensions::ReadVector2(reader), Engine::Vector2(1.5f, -2));
    EXPECT_EQ(StreamExtensions::ReadVector3(reader), Engine::Vector3(3, 4, 5));
    EXPECT_EQ(StreamExtensions::ReadColor32(reader), Engine::Color32(1, 2, 3, 4));
    EXPECT_THROW(StreamExtensions::ReadVector2(reader), EndOfStreamException);
}

TEST(StreamExtensions, PackedStructs)
{
#pragma pack(push, 1)
    // With default alignment this would usually take 12 bytes; packed, it takes 1 + 4 + 2 = 7, the
    // same as its form in the stream.
    struct Header
    {
        uint8_t kind;
        uint32_t size;
        uint16_t flags;
    };
#pragma pack(pop)
    static_assert(sizeof(Header) == 7);
    MemoryStream stream;
    BinaryWriter writer(stream, true);
    StreamExtensions::WriteStruct(writer, Header{7, 0x01020304, 0xBEEF});
    EXPECT_EQ(stream.ToArray(), (std::vector<uint8_t>{7, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE}));
    stream.SetPosition(0);
    BinaryReader reader(stream, true);
    Header h = StreamExtensions::ReadStruct<Header>(reader);
    // Copied out: a packed member cannot bind to a reference.
    uint8_t kind = h.kind;
    uint32_t size = h.size;
    uint16_t flags = h.flags;
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(size, 0x01020304u);
    EXPECT_EQ(flags, 0xBEEF);
    // Six bytes remain from here, one short of the struct.
    stream.SetPosition(1);
    EXPECT_THROW(StreamExtensions::ReadStruct<Header>(reader), EndOfStreamException);
}

namespace
{

// A stream that cannot seek, delivering a few bytes per read.
class TrickleStream final : public Stream
{
public:
    explicit TrickleStream(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}
    bool CanRead() const override { return true; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return false; }
    // Hands out at most three bytes per call and returns 0 at the end. _at never passes the size,
    // so the subtraction cannot wrap.
    size_t Read(std::span<uint8_t> buffer) override
    {
        size_t n = std::min<size_t>({buffer.size(), 3, _bytes.size() - _at});
        std::copy_n(_bytes.begin() + static_cast<std::ptrdiff_t>(_at), n, buffer.begin());
        _at += n;
        return n;
    }

private:
    std::vector<uint8_t> _bytes;
    size_t _at = 0;
};

} // namespace

TEST(StreamExtensions, ReadAllBytesAndText)
{
    auto payload = Payload(5000);
    // 5000 bytes need at least 1667 reads, the last of 2 bytes, so ReadAllBytes must not take a
    // short read for the end.
    TrickleStream unseekable(payload);
    EXPECT_EQ(StreamExtensions::ReadAllBytes(unseekable), payload);

    auto view = MemoryStream::View(payload);
    EXPECT_EQ(StreamExtensions::ReadAllBytes(view), payload);

    // An explicit length beyond the data leaves the rest zero.
    auto shortView = MemoryStream::View(std::span<const uint8_t>(payload.data(), 4));
    auto padded = StreamExtensions::ReadAllBytes(shortView, 6);
    EXPECT_EQ(padded, (std::vector<uint8_t>{payload[0], payload[1], payload[2], payload[3], 0, 0}));

    // C3 A9 is valid UTF-8 and survives; the lone FF is not, and comes back as EF BF BD, the
    // replacement character U+FFFD.
    std::string text = "caf\xc3\xa9 \xff!";
    auto textView = MemoryStream::View(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(StreamExtensions::ReadAllText(textView), "caf\xc3\xa9 \xef\xbf\xbd!");
}
