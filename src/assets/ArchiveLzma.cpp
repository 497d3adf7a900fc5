/*
 * Converts entry data to and from its stored form, a properties block followed by a raw LZMA
 * stream. Neither part records a length, so decoding depends on both sizes from the chunk header.
 * Codec errors are rethrown as the core library's exceptions: invalid operation when encoding,
 * invalid data when decoding.
 */
#include "assets/ArchiveLzma.h"

#include "core/CoreExceptions.h"
#include "platform/compress/CompressionException.h"
#include "platform/compress/Lzma.h"

#include <algorithm>
#include <string>

namespace Zenvar::Assets
{

namespace
{

// The encoder's settings for archive entries: no end marker, since the chunk
// header keeps the size.
Compress::Lzma::EncodeOptions EncoderOptions()
{
    return Compress::Lzma::EncodeOptions{.DictionarySize = ArchiveLzma::DictionarySize, .NiceLength = 32,
                                         .EndMarker = false};
}

} // namespace

std::vector<uint8_t> ArchiveLzma::Encode(std::span<const uint8_t> data)
{
    try
    {
        // The properties and the body must come from the same options, because the decoder sets
        // itself up from the properties alone.
        auto properties = Compress::Lzma::EncodeProperties(EncoderOptions());
        auto body = Compress::Lzma::EncodeRaw(data, EncoderOptions());
        std::vector<uint8_t> output(properties.begin(), properties.end());
        output.insert(output.end(), body.begin(), body.end());
        return output;
    }
    catch (const Compress::CompressionException& e)
    {
        throw InvalidOperationException(e.what());
    }
}

std::vector<uint8_t> ArchiveLzma::Decode(Stream& input, uint32_t compressedSize, uint32_t uncompressedSize)
{
    if (compressedSize < PropertiesSize)
        throw InvalidDataException("LZMA data is shorter than its properties");
    uint8_t properties[PropertiesSize];
    if (input.Read(properties) != PropertiesSize)
        throw InvalidDataException("LZMA data is truncated");

    // Exactly the entry's bytes are read; a stream that ends before them is cut short.
    size_t remaining = compressedSize - PropertiesSize;
    // Feeds the decoder piecewise and stops at the entry's edge, so it cannot run into the next
    // chunk. With compressedSize 105, 100 bytes remain after the properties; 64-byte buffers get
    // up to 64, then 36, then 0.
    auto source = [&](std::span<uint8_t> buffer) -> size_t
    {
        if (remaining == 0)
            return 0;
        size_t n = input.Read(buffer.first(std::min(buffer.size(), remaining)));
        if (n == 0)
            throw InvalidDataException("LZMA data is truncated");
        remaining -= n;
        return n;
    };
    try
    {
        return Compress::Lzma::DecodeRaw(std::span<const uint8_t, PropertiesSize>(properties), uncompressedSize,
                                         source, Compress::DecodeLimits{});
    }
    catch (const Compress::CompressionException& e)
    {
        // Running out of output gets its own message, since here the declared size may be at fault
        // rather than the stream.
        if (e.Error() == Compress::CompressionError::TooShort)
            throw InvalidDataException("LZMA data decodes to fewer bytes than its entry declares");
        throw InvalidDataException(e.what());
    }
}

} // namespace Zenvar::Assets
