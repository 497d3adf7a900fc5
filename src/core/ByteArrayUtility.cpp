#include "core/ByteArrayUtility.h"

#include "core/BigEndianBinaryReader.h"
#include "core/CoreExceptions.h"
#include "core/LzmaStream.h"
#include "core/MemoryStream.h"
#include "platform/engine/Debug.h"

#include <algorithm>
#include <lzma.h>
#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

namespace Zenvar
{

namespace
{

constexpr char HexDigits[] = "0123456789abcdef";

struct InflateStream
{
    z_stream z{};
    bool open = false;
    ~InflateStream()
    {
        if (open)
            inflateEnd(&z);
    }
};



} // namespace

std::vector<uint8_t> ByteArrayUtility::DecompressCCZ(std::span<const uint8_t> bytes, int offset)
{
    if (offset < 0)
        throw ArgumentOutOfRangeException(WithParameter("Non-negative number required.", "offset"));
    auto stream = MemoryStream::View(bytes);
    stream.SetPosition(offset);
    BigEndianBinaryReader reader(stream, true);

    static constexpr uint8_t signature[] = {0x43, 0x43, 0x5A, 0x21};
    for (uint8_t expected : signature)
    {
        if (reader.ReadByte() != expected)
            throw InvalidOperationException("Unsupported CCZ");
    }
    if (reader.ReadUInt16() != 0)
        throw InvalidOperationException("Unsupported CCZ compression type");
    if (reader.ReadUInt16() >= 3)
        throw InvalidOperationException("Unsupported CCZ version");
    reader.ReadUInt32(); // reserved
    uint32_t length = reader.ReadUInt32();
    if (length > MaxCczLength)
        throw InvalidDataException("CCZ declares " + std::to_string(length) +
                                   " bytes, more than the limit of " + std::to_string(MaxCczLength));
    // The zlib stream header is skipped unread.
    reader.ReadByte();
    reader.ReadByte();

    auto position = static_cast<size_t>(stream.Position());
    std::span<const uint8_t> body = bytes.subspan(position);

    InflateStream inflater;
    if (inflateInit2(&inflater.z, -MAX_WBITS) != Z_OK)
        throw InvalidDataException("CCZ inflater could not start");
    inflater.open = true;
    inflater.z.next_in = const_cast<Bytef*>(body.data());
    inflater.z.avail_in = static_cast<uInt>(body.size());

    // The buffer grows towards the declared length as data actually inflates, so a
    // header alone cannot make it claim memory; it never grows past that length.
    std::vector<uint8_t> output;
    output.resize(std::min<size_t>(length, 64 * 1024));
    size_t produced = 0;
    for (;;)
    {
        if (produced == output.size())
        {
            if (output.size() == length)
            {
                // Full: the stream must end here without producing anything more.
                uint8_t extra;
                inflater.z.next_out = &extra;
                inflater.z.avail_out = 1;
                int ret = inflate(&inflater.z, Z_NO_FLUSH);
                if (ret == Z_STREAM_END && inflater.z.avail_out == 1)
                    break;
                if (ret == Z_OK || ret == Z_STREAM_END)
                    throw InvalidDataException("CCZ data is longer than its declared length of " +
                                               std::to_string(length) + " bytes");
                if (ret == Z_BUF_ERROR)
                    throw InvalidDataException("CCZ data is truncated");
                throw InvalidDataException(std::string("Corrupt CCZ data: ") +
                                           (inflater.z.msg ? inflater.z.msg : "inflate failed"));
            }
            output.resize(std::min<size_t>(length, output.size() * 2));
        }
        inflater.z.next_out = output.data() + produced;
        inflater.z.avail_out = static_cast<uInt>(output.size() - produced);
        int ret = inflate(&inflater.z, Z_NO_FLUSH);
        produced = output.size() - inflater.z.avail_out;
        if (ret == Z_STREAM_END)
            break;
        if (ret == Z_BUF_ERROR && inflater.z.avail_in == 0)
            throw InvalidDataException("CCZ data is truncated");
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            throw InvalidDataException(std::string("Corrupt CCZ data: ") +
                                       (inflater.z.msg ? inflater.z.msg : "inflate failed"));
    }
    if (produced != length)
        throw InvalidDataException("CCZ data inflates to " + std::to_string(produced) +
                                   " bytes instead of its declared length of " + std::to_string(length));
    return output;
}

std::optional<std::vector<uint8_t>> ByteArrayUtility::Decompress(std::optional<std::vector<uint8_t>> bytes,
                                                                 std::string_view extension)
{
    if (!bytes)
        return std::nullopt;
    if (extension == ".xz")
        return DecompressLZMA(*bytes);
    if (extension == ".ccz")
        return DecompressCCZ(*bytes, 0);
    return bytes;
}

std::vector<uint8_t> ByteArrayUtility::DecompressLZMA(std::span<const uint8_t> compressedBytes)
{
    if (compressedBytes.size() < 13)
        throw InvalidDataException("LZMA data is shorter than its 13-byte header");

    lzma_options_lzma* options = nullptr;
    lzma_filter decodeProps{LZMA_FILTER_LZMA1, nullptr};
    lzma_ret ret = lzma_properties_decode(&decodeProps, nullptr, compressedBytes.data(), 5);
    options = static_cast<lzma_options_lzma*>(decodeProps.options);
    std::unique_ptr<lzma_options_lzma, void (*)(void*)> ownedOptions(options, std::free);
    if (ret != LZMA_OK)
        throw InvalidDataException("LZMA properties are invalid: " + DescribeLzmaError(ret));

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, options}, {LZMA_VLI_UNKNOWN, nullptr}};
    LzmaStream decoder;
    ret = lzma_raw_decoder(&decoder.s, filters);
    if (ret != LZMA_OK)
        throw InvalidDataException("LZMA decoder could not start: " + DescribeLzmaError(ret));

    auto input = compressedBytes.subspan(13);
    decoder.s.next_in = input.data();
    decoder.s.avail_in = input.size();

    std::vector<uint8_t> output;
    // A size hint only: capped so that a large input does not reserve far ahead.
    output.reserve(std::min<size_t>(input.size() * 15, 64 * 1024 * 1024));
    output.resize(std::max<size_t>(output.capacity(), 4096));
    size_t produced = 0;
    for (;;)
    {
        if (produced == output.size())
            output.resize(output.size() * 2);
        decoder.s.next_out = output.data() + produced;
        decoder.s.avail_out = output.size() - produced;
        ret = lzma_code(&decoder.s, LZMA_FINISH);
        produced = output.size() - decoder.s.avail_out;
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK)
            throw InvalidDataException("LZMA data could not be decoded: " + DescribeLzmaError(ret));
    }
    output.resize(produced);
    return output;
}

std::vector<uint8_t> ByteArrayUtility::CompressLZMA(std::span<const uint8_t> bytes)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        throw InvalidOperationException("LZMA encoder presets are unavailable");
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    LzmaStream encoder;
    lzma_ret ret = lzma_raw_encoder(&encoder.s, filters);
    if (ret != LZMA_OK)
        throw InvalidOperationException("LZMA encoder could not start: " + DescribeLzmaError(ret));
    encoder.s.next_in = bytes.data();
    encoder.s.avail_in = bytes.size();
    std::vector<uint8_t> output(bytes.size() / 2 + 1024);
    size_t produced = 0;
    for (;;)
    {
        if (produced == output.size())
            output.resize(output.size() * 2);
        encoder.s.next_out = output.data() + produced;
        encoder.s.avail_out = output.size() - produced;
        ret = lzma_code(&encoder.s, LZMA_FINISH);
        produced = output.size() - encoder.s.avail_out;
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK)
            throw InvalidOperationException("LZMA encoding failed: " + DescribeLzmaError(ret));
    }
    output.resize(produced);
    return output;
}

std::string ByteArrayUtility::ToHashString(std::span<const uint8_t> data)
{
    std::string out;
    out.resize(data.size() * 2);
    for (size_t i = 0; i < data.size(); ++i)
    {
        out[2 * i] = HexDigits[data[i] >> 4];
        out[2 * i + 1] = HexDigits[data[i] & 0xF];
    }
    return out;
}

std::optional<std::string> ByteArrayUtility::ToMD5Hash(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    try
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
            throw InvalidOperationException("MD5 digest failed");
        return ToHashString(std::span<const uint8_t>(digest, size));
    }
    catch (const std::exception& e)
    {
        Engine::Debug::LogException(e);
        return std::nullopt;
    }
}

} // namespace Zenvar
