/*
 * Checks the LZMA and Deflate codecs against liblzma and zlib, so that an error shared by our own
 * encoder and decoder cannot hide. Data from a fixed pattern goes through one side and back
 * through the other, both as whole buffers and through pull-style sources that hand out small
 * pieces. Other tests damage, shorten or misdeclare a good stream and compare the error code,
 * which ErrorOf takes from the thrown exception, with the expected one.
 */
#include "platform/compress/CompressionException.h"
#include "platform/compress/Deflate.h"
#include "platform/compress/Lzma.h"
#include "support/LzmaReference.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>

using namespace Zenvar::Compress;

namespace
{

// Repeatable data that compresses well without being trivial: i * 7 repeats every 256 bytes, while
// i >> 5 changes every 32, so the whole pattern repeats after 8192. Byte 32, for example, is 224 ^
// 1 = 225.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return data;
}

// Returns a reader that gives at most chunk bytes per call, and 0 once the bytes are used up. It
// refers to the vector without copying it, so the vector must outlive the reader; a temporary must
// not be passed.
ByteSource SourceOf(const std::vector<uint8_t>& bytes, size_t chunk = 1000)
{
    // Held by shared pointer so that copies of the returned function continue from the same
    // position.
    auto offset = std::make_shared<size_t>(0);
    return [&bytes, offset, chunk](std::span<uint8_t> buffer)
    {
        size_t n = std::min({buffer.size(), bytes.size() - *offset, chunk});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*offset), n, buffer.begin());
        *offset += n;
        return n;
    };
}

// liblzma's own "alone" encoder, as the content network makes its files.
std::vector<uint8_t> AloneOf(const std::vector<uint8_t>& data)
{
    return Zenvar::Testing::LzmaReference::EncodeAlone(data);
}

// liblzma's decoder over our properties and raw data, told the size.
std::vector<uint8_t> LiblzmaDecode(const std::array<uint8_t, 5>& properties, const std::vector<uint8_t>& raw,
                                   uint64_t size)
{
    // The stored form is the 5 property bytes directly followed by the raw data. It has no size
    // field, which is why the size is passed separately.
    std::vector<uint8_t> stored(properties.begin(), properties.end());
    stored.insert(stored.end(), raw.begin(), raw.end());
    return Zenvar::Testing::LzmaReference::DecodeStored(stored, size);
}

// Runs the action and returns the code of the CompressionException it throws. If nothing is thrown
// the test is marked as failed and Unavailable is returned, so no caller should expect that code.
// Exceptions of other types pass through to the test framework.
CompressionError ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CompressionException& e)
    {
        return e.Error();
    }
    ADD_FAILURE() << "no CompressionException";
    return CompressionError::Unavailable;
}

} // namespace

TEST(Lzma, OurRawDataIsWhatLiblzmaDecodesWithOrWithoutTheEndMarker)
{
    const auto data = Pattern(200'000);
    for (bool marker : {true, false})
    {
        // Without the marker the decoders can tell the end just by the size they are given; with
        // it they must accept a marker after the last byte.
        Lzma::EncodeOptions options{.DictionarySize = 1u << 20, .NiceLength = 32, .EndMarker = marker};
        auto raw = Lzma::EncodeRaw(data, options);
        auto properties = Lzma::EncodeProperties(options);
        EXPECT_LT(raw.size(), data.size() / 2) << marker;
        EXPECT_EQ(LiblzmaDecode(properties, raw, data.size()), data) << marker;
        EXPECT_EQ(Lzma::DecodeRaw(properties, data.size(), SourceOf(raw), DecodeLimits{}), data) << marker;
    }
}

TEST(Lzma, AloneStreamsDecodeToTheirEndMarker)
{
    const auto data = Pattern(100'000);
    // The header is 13 bytes, 5 of properties and 8 of size. Overwriting bytes 5 to 12 leaves the
    // end marker as the one sign of where the data stops.
    auto alone = AloneOf(data);
    // The size field is not read.
    std::fill(alone.begin() + 5, alone.begin() + 13, 0x42);
    EXPECT_EQ(Lzma::DecodeAlone(alone, DecodeLimits{}), data);

    std::vector<uint8_t> streamed;
    // Pieces of 333 bytes make the decoder ask for more input in the middle of the stream.
    Lzma::DecodeAlone(
        SourceOf(alone, 333), [&](std::span<const uint8_t> b) { streamed.insert(streamed.end(), b.begin(), b.end()); },
        DecodeLimits{});
    EXPECT_EQ(streamed, data);
}

TEST(Lzma, BadAloneStreamsFailWithTheirReason)
{
    const auto data = Pattern(50'000);
    const auto alone = AloneOf(data);
    auto truncated = alone;
    truncated.resize(truncated.size() / 2);
    auto badProperties = alone;
    // The first byte packs three parameters as (pb * 5 + lp) * 9 + lc, whose largest legal value
    // is 224, so 255 is out of range.
    badProperties[0] = 0xFF;
    auto hugeDictionary = alone;
    // Bytes 1 to 4 hold the dictionary size, which becomes 4294967295 bytes. The default limits
    // must refuse it.
    std::fill(hugeDictionary.begin() + 1, hugeDictionary.begin() + 5, 0xFF);
    auto corrupt = alone;
    // Starting at 40 keeps the 13-byte header intact, so the failure comes from the compressed
    // data and not from the properties.
    for (size_t i = 40; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x5A;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> input;
        DecodeLimits limits;
        CompressionError expected;
    };
    // The first case has 12 bytes, one fewer than the header needs. Cases with empty limits use
    // the defaults.
    const Case cases[] = {
        {"shorter than the header", std::vector<uint8_t>(alone.begin(), alone.begin() + 12), {},
         CompressionError::Truncated},
        {"cut in half", truncated, {}, CompressionError::Truncated},
        {"properties out of range", badProperties, {}, CompressionError::BadHeader},
        {"a dictionary above the memory limit", hugeDictionary, {}, CompressionError::MemoryLimit},
        {"more output than the cap", alone, DecodeLimits{.OutputCap = 10'000}, CompressionError::TooLong},
        {"flipped bytes", corrupt, {}, CompressionError::Corrupt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Lzma::DecodeAlone(c.input, c.limits); }), c.expected) << c.name;
}

TEST(Lzma, RawDataMustDecodeToItsDeclaredSize)
{
    const auto data = Pattern(30'000);
    // With no end marker the declared size alone decides when decoding is complete, so asking for
    // 100 bytes too many makes the decoder run out of input.
    Lzma::EncodeOptions options{.EndMarker = false};
    const auto raw = Lzma::EncodeRaw(data, options);
    const auto properties = Lzma::EncodeProperties(options);
    std::vector<uint8_t> half(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(raw.size() / 2));

    EXPECT_EQ(ErrorOf([&] { Lzma::DecodeRaw(properties, data.size() + 100, SourceOf(raw), {}); }),
              CompressionError::Truncated);
    EXPECT_EQ(ErrorOf([&] { Lzma::DecodeRaw(properties, data.size(), SourceOf(half), {}); }),
              CompressionError::Truncated);
    EXPECT_EQ(ErrorOf([&] { Lzma::DecodeRaw(properties, data.size(), SourceOf(raw), {.OutputCap = 1000}); }),
              CompressionError::TooLong);
    // Data that runs on past the declared size is not what the container says.
    EXPECT_NE(ErrorOf([&] { Lzma::DecodeRaw(properties, 1000, SourceOf(raw), {}); }),
              CompressionError::Unavailable);
}

TEST(Deflate, InflatesZlibsRawDataToExactlyItsSize)
{
    const auto data = Pattern(100'000);
    // zlib's own raw deflater, and ours read back by zlib's own inflater.
    std::vector<uint8_t> packed(compressBound(data.size()));
    // A zeroed z_stream makes zlib use its default allocator. In both directions the negative
    // window bits select raw deflate, without the zlib header and checksum.
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // The buffer was sized by compressBound, so a single call with Z_FINISH has room to complete
    // the stream.
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    EXPECT_EQ(Deflate::InflateRaw(packed, data.size(), {}), data);

    auto ours = Deflate::DeflateRaw(data);
    // The buffer has exactly the original size, so reaching Z_STREAM_END means our stream holds no
    // more than that.
    std::vector<uint8_t> back(data.size());
    z_stream in{};
    ASSERT_EQ(inflateInit2(&in, -MAX_WBITS), Z_OK);
    in.next_in = ours.data();
    in.avail_in = static_cast<uInt>(ours.size());
    in.next_out = back.data();
    in.avail_out = static_cast<uInt>(back.size());
    EXPECT_EQ(inflate(&in, Z_FINISH), Z_STREAM_END);
    inflateEnd(&in);
    EXPECT_EQ(back, data);

    auto corrupt = ours;
    // The lowest bit marks the last block and the next two give its type; 0xFF sets both of those.
    corrupt[0] = 0xFF; // block type 3 does not exist
    struct Case
    {
        const char* name;
        std::vector<uint8_t> input;
        uint64_t size;
        DecodeLimits limits;
        CompressionError expected;
    };
    // A complete stream that yields too little is TooShort, while input that stops before the
    // stream's end is Truncated. Sizes wrong by a single byte must be noticed in both directions.
    const Case cases[] = {
        {"declared longer", ours, data.size() + 1, {}, CompressionError::TooShort},
        {"declared shorter", ours, data.size() - 1, {}, CompressionError::TooLong},
        {"cut short", std::vector<uint8_t>(ours.begin(), ours.begin() + 100), data.size(), {},
         CompressionError::Truncated},
        {"not deflate", corrupt, data.size(), {}, CompressionError::Corrupt},
        {"above the cap", ours, data.size(), DecodeLimits{.OutputCap = 1000}, CompressionError::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Deflate::InflateRaw(c.input, c.size, c.limits); }), c.expected) << c.name;
    // Empty data must survive the round trip with a declared size of 0.
    EXPECT_TRUE(Deflate::InflateRaw(Deflate::DeflateRaw({}), 0, {}).empty());
}
