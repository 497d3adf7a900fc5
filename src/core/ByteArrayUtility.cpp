/*
 * Unpacks and packs byte data held in memory and renders bytes or their MD5 digest as hex text.
 * Decompress chooses a format by file extension and hands over to the matching decoder. The
 * decoders translate the compression library's exceptions into the program's own types, so callers
 * need not know the library.
 */
#include "core/ByteArrayUtility.h"

#include "core/BigEndianBinaryReader.h"
#include "core/CoreExceptions.h"
#include "core/Hex.h"
#include "core/MemoryStream.h"
#include "platform/compress/CompressionException.h"
#include "platform/compress/Deflate.h"
#include "platform/compress/Lzma.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Debug.h"

namespace Zenvar
{

std::vector<uint8_t> ByteArrayUtility::DecompressCCZ(std::span<const uint8_t> bytes, int offset)
{
    if (offset < 0)
        throw ArgumentOutOfRangeException(WithParameter("Non-negative number required.", "offset"));
    auto stream = MemoryStream::View(bytes);
    stream.SetPosition(offset);
    // The reader leaves the stream open, since the stream is a local that is still asked for its
    // position below.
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
    // Checked before inflating, so that a header cannot demand an arbitrarily large output.
    if (length > MaxCczLength)
        throw InvalidDataException("CCZ declares " + std::to_string(length) +
                                   " bytes, more than the limit of " + std::to_string(MaxCczLength));
    // The zlib stream header is skipped unread.
    reader.ReadByte();
    reader.ReadByte();

    // The header takes 4 + 2 + 2 + 4 + 4 bytes and the zlib header 2, so with offset 0 the deflate
    // data starts at byte 18. The position counts from the start of bytes and already includes
    // offset.
    auto position = static_cast<size_t>(stream.Position());
    std::span<const uint8_t> body = bytes.subspan(position);

    try
    {
        // The declared length is passed along as the expected size, while the cap separately
        // bounds the output.
        return Compress::Deflate::InflateRaw(body, length, Compress::DecodeLimits{.OutputCap = MaxCczLength});
    }
    catch (const Compress::CompressionException& e)
    {
        throw InvalidDataException(std::string("CCZ data: ") + e.what());
    }
}

// An absent input stays absent, which is different from an empty one: that still goes to the
// decoder its extension selects.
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
    // Rejects input too short for the header before the decoder sees it.
    if (compressedBytes.size() < Compress::Lzma::AloneHeaderSize)
        throw InvalidDataException("LZMA data is shorter than its 13-byte header");
    try
    {
        return Compress::Lzma::DecodeAlone(compressedBytes, Compress::DecodeLimits{});
    }
    catch (const Compress::CompressionException& e)
    {
        throw InvalidDataException(e.what());
    }
}

std::vector<uint8_t> ByteArrayUtility::CompressLZMA(std::span<const uint8_t> bytes)
{
    try
    {
        // The output has no header, so DecompressLZMA does not accept it as it stands.
        return Compress::Lzma::EncodeRaw(bytes, Compress::Lzma::EncodeOptions{});
    }
    catch (const Compress::CompressionException& e)
    {
        // A failure to encode is reported as an invalid operation, not as invalid data, because
        // any bytes are valid input here.
        throw InvalidOperationException(e.what());
    }
}

std::string ByteArrayUtility::ToHashString(std::span<const uint8_t> data)
{
    return Hex::Encode(data);
}

std::optional<std::string> ByteArrayUtility::ToMD5Hash(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    try
    {
        return ToHashString(Crypto::Digest::Md5(bytes));
    }
    catch (const std::exception& e)
    {
        // The failure ends here: callers see the same empty result as for empty input, and only
        // the log tells the two apart.
        Engine::Debug::LogException(e);
        return std::nullopt;
    }
}

} // namespace Zenvar
