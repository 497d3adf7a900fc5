/*
 * Decodes and encodes LZMA1 through liblzma's raw coders, with the framing handled here. Both
 * decoders follow one order: unpack the property bytes into options, check the memory those
 * options need, start the decoder, then feed it blocks from the caller's source until liblzma
 * reports the end. DecodeAlone passes output on block by block, while DecodeRaw fills one buffer
 * of the declared size. Encoding and writing the properties share Preset, so that the two agree.
 * liblzma's result codes become CompressionExceptions, and the options and the stream are owned by
 * guards that free them on any exit.
 */
#include "platform/compress/Lzma.h"

#include "platform/compress/CompressionException.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace Zenvar::Compress
{

namespace
{

// A liblzma stream that is always ended, however its user leaves.
struct Coder
{
    // This initial value makes lzma_end valid even when no coder was ever started.
    lzma_stream s = LZMA_STREAM_INIT;
    Coder() = default;
    // A copy would share the same internal state, and both destructors would then end it.
    Coder(const Coder&) = delete;
    Coder& operator=(const Coder&) = delete;
    ~Coder() { lzma_end(&s); }
};

using OwnedOptions = std::unique_ptr<lzma_options_lzma, void (*)(void*)>;

std::string Describe(lzma_ret ret)
{
    switch (ret)
    {
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
        return "memory limit reached";
    case LZMA_OPTIONS_ERROR:
        return "unsupported options";
    case LZMA_DATA_ERROR:
        return "corrupt data";
    case LZMA_BUF_ERROR:
        return "data is truncated";
    default:
        // Codes without words of their own show their number, so LZMA_PROG_ERROR reads "error 11".
        return "error " + std::to_string(static_cast<int>(ret));
    }
}

[[noreturn]] void Fail(lzma_ret ret, const std::string& what)
{
    // Codes not singled out below, LZMA_DATA_ERROR among them, are reported as corrupt data.
    CompressionError error = CompressionError::Corrupt;
    if (ret == LZMA_BUF_ERROR)
        error = CompressionError::Truncated;
    else if (ret == LZMA_MEMLIMIT_ERROR || ret == LZMA_MEM_ERROR)
        error = CompressionError::MemoryLimit;
    else if (ret == LZMA_OPTIONS_ERROR)
        error = CompressionError::BadHeader;
    throw CompressionException(error, what + ": " + Describe(ret));
}

OwnedOptions DecodeProperties(const uint8_t* properties)
{
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    // With a null allocator liblzma allocates the options with malloc, so their owner must release
    // them with free, not delete.
    lzma_ret ret = lzma_properties_decode(&filter, nullptr, properties, Lzma::PropertiesSize);
    OwnedOptions options(static_cast<lzma_options_lzma*>(filter.options), std::free);
    if (ret != LZMA_OK)
        throw CompressionException(CompressionError::BadHeader, "LZMA properties are invalid: " + Describe(ret));
    return options;
}

void CheckMemory(const lzma_filter* filters, const DecodeLimits& limits)
{
    // lzma_raw_decoder takes no limit of its own, so this check has to come before it. UINT64_MAX
    // is liblzma's answer for a filter chain it does not support.
    uint64_t usage = lzma_raw_decoder_memusage(filters);
    if (usage == UINT64_MAX || usage > limits.MemoryLimit)
        throw CompressionException(CompressionError::MemoryLimit,
                                   "The LZMA stream asks for more decoder memory than allowed");
}

size_t ReadFully(const ByteSource& input, std::span<uint8_t> buffer)
{
    size_t total = 0;
    while (total < buffer.size())
    {
        // A source may return less than asked for before its end: a 13-byte header may arrive as 5
        // bytes and then 8. A total below the buffer's size therefore means the input has ended.
        size_t n = input(buffer.subspan(total));
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

lzma_options_lzma Preset(const Lzma::EncodeOptions& encode)
{
    lzma_options_lzma options{};
    // Unlike most liblzma calls, this one returns true on failure.
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        throw CompressionException(CompressionError::Unavailable, "LZMA encoder presets are unavailable");
    if (encode.DictionarySize != 0)
        options.dict_size = encode.DictionarySize;
    if (encode.NiceLength != 0)
        options.nice_len = encode.NiceLength;
    // Fixed whatever the caller asks for, which gives a first property byte of (2 * 5 + 0) * 9 + 3
    // = 93.
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // Only the LZMA1EXT filter, which EncodeRaw uses, looks at this flag; the property bytes do
    // not record it.
    options.ext_flags = encode.EndMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    return options;
}

} // namespace

void Lzma::DecodeAlone(const ByteSource& input, const ByteSink& output, const DecodeLimits& limits)
{
    uint8_t header[AloneHeaderSize];
    if (ReadFully(input, header) != AloneHeaderSize)
        throw CompressionException(CompressionError::Truncated, "LZMA data is shorter than its 13-byte header");
    // The size field (bytes 5 to 12) is not read: the data runs to its end marker.
    OwnedOptions options = DecodeProperties(header);
    // LZMA_VLI_UNKNOWN ends the filter list. The plain LZMA1 filter is given no size, so only the
    // end marker can finish the stream.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, options.get()}, {LZMA_VLI_UNKNOWN, nullptr}};
    CheckMemory(filters, limits);

    Coder decoder;
    lzma_ret ret = lzma_raw_decoder(&decoder.s, filters);
    if (ret != LZMA_OK)
        Fail(ret, "LZMA decoder could not start");

    std::vector<uint8_t> in(64 * 1024);
    std::vector<uint8_t> out(64 * 1024);
    uint64_t total = 0;
    bool inputEnded = false;
    for (;;)
    {
        // Refills only once the last block is used up, since reading into `in` overwrites it. A
        // full output block can leave input waiting for the next pass.
        if (decoder.s.avail_in == 0 && !inputEnded)
        {
            size_t n = input(in);
            decoder.s.next_in = in.data();
            decoder.s.avail_in = n;
            inputEnded = n == 0;
        }
        decoder.s.next_out = out.data();
        decoder.s.avail_out = out.size();
        // LZMA_FINISH tells liblzma that no more input will come; once it has been given, it must
        // be given on each later call too.
        ret = lzma_code(&decoder.s, inputEnded ? LZMA_FINISH : LZMA_RUN);
        size_t produced = out.size() - decoder.s.avail_out;
        total += produced;
        // Checked before the block is handed on, so the sink does not receive more than the cap.
        // With a cap of 100000, a first block of 65536 bytes is delivered and a second full one
        // throws. Blocks already delivered stay with the caller, here and on later errors.
        if (total > limits.OutputCap)
            throw CompressionException(CompressionError::TooLong,
                                       "LZMA data decodes to more than " + std::to_string(limits.OutputCap) +
                                           " bytes");
        if (produced > 0)
            output(std::span<const uint8_t>(out.data(), produced));
        if (ret == LZMA_STREAM_END)
            return;
        if (ret != LZMA_OK)
            Fail(ret, "LZMA data could not be decoded");
        // liblzma may answer LZMA_OK to a first call without progress, so running dry is
        // recognised here and not left to LZMA_BUF_ERROR.
        if (inputEnded && produced == 0 && decoder.s.avail_in == 0)
            throw CompressionException(CompressionError::Truncated,
                                       "LZMA data ends before its end-of-stream marker");
    }
}

std::vector<uint8_t> Lzma::DecodeAlone(std::span<const uint8_t> input, const DecodeLimits& limits)
{
    size_t offset = 0;
    std::vector<uint8_t> result;
    DecodeAlone(
        [&](std::span<uint8_t> buffer)
        {
            // `offset` does not pass the input's size, so the subtraction cannot wrap. Once they
            // are equal n is 0, which is how a ByteSource signals its end.
            size_t n = std::min(buffer.size(), input.size() - offset);
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
            offset += n;
            return n;
        },
        [&](std::span<const uint8_t> block) { result.insert(result.end(), block.begin(), block.end()); },
        limits);
    return result;
}

std::vector<uint8_t> Lzma::DecodeRaw(std::span<const uint8_t, PropertiesSize> properties, uint64_t size,
                                     const ByteSource& input, const DecodeLimits& limits)
{
    // Must come first, because the whole output is allocated from this size further down.
    if (size > limits.OutputCap)
        throw CompressionException(CompressionError::TooLong, "LZMA data declares " + std::to_string(size) +
                                                                  " bytes, more than the limit of " +
                                                                  std::to_string(limits.OutputCap));
    OwnedOptions options = DecodeProperties(properties.data());
    // A dictionary larger than the whole output is never needed; keeping it to the
    // output's size bounds what a hostile properties block can make us allocate.
    options->dict_size =
        static_cast<uint32_t>(std::clamp<uint64_t>(size, LZMA_DICT_SIZE_MIN, options->dict_size));
    // The size lets the decoder stop without an end marker, and the flag lets it accept one that
    // is present. Both belong to LZMA1EXT and must be set before the decoder starts.
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*options, size);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, options.get()}, {LZMA_VLI_UNKNOWN, nullptr}};
    CheckMemory(filters, limits);

    Coder decoder;
    lzma_ret ret = lzma_raw_decoder(&decoder.s, filters);
    if (ret != LZMA_OK)
        Fail(ret, "LZMA decoder could not start");

    std::vector<uint8_t> output(size);
    // Set once, outside the loop: the buffer holds the full output and is not resized, so liblzma
    // just moves along it.
    decoder.s.next_out = output.data();
    decoder.s.avail_out = output.size();
    uint8_t buffer[64 * 1024];
    bool inputEnded = false;
    for (;;)
    {
        if (decoder.s.avail_in == 0 && !inputEnded)
        {
            // Takes up to 64 KiB at a time, so a source that goes on after the LZMA data may be
            // read past the data's end.
            size_t n = input(buffer);
            decoder.s.next_in = buffer;
            decoder.s.avail_in = n;
            inputEnded = n == 0;
        }
        ret = lzma_code(&decoder.s, inputEnded ? LZMA_FINISH : LZMA_RUN);
        if (ret == LZMA_STREAM_END)
            break;
        // No progress with the input at its end means that bytes are missing.
        if (ret == LZMA_BUF_ERROR && inputEnded)
            throw CompressionException(CompressionError::Truncated, "LZMA data is truncated");
        if (ret != LZMA_OK)
            Fail(ret, "LZMA data could not be decoded");
    }
    if (decoder.s.avail_out != 0)
        throw CompressionException(CompressionError::TooShort, "LZMA data decodes to fewer bytes than declared");
    return output;
}

std::vector<uint8_t> Lzma::EncodeRaw(std::span<const uint8_t> data, const EncodeOptions& encode)
{
    lzma_options_lzma options = Preset(encode);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Coder encoder;
    lzma_ret ret = lzma_raw_encoder(&encoder.s, filters);
    if (ret != LZMA_OK)
        throw CompressionException(CompressionError::Unavailable, "LZMA encoder could not start: " + Describe(ret));
    encoder.s.next_in = data.data();
    encoder.s.avail_in = data.size();
    // A first guess with a little headroom: 16000 bytes of data get 16000 + 1000 + 1024 = 18024.
    // The constant also keeps the size above 0 for empty data, without which the doubling below
    // would go nowhere.
    std::vector<uint8_t> output(data.size() + data.size() / 16 + 1024);
    size_t produced = 0;
    for (;;)
    {
        if (produced == output.size())
            output.resize(output.size() * 2);
        // Worked out again on each pass, as a resize may move the buffer.
        encoder.s.next_out = output.data() + produced;
        encoder.s.avail_out = output.size() - produced;
        // All the input is set beforehand, so each call can finish; LZMA_OK only means that more
        // output room is needed.
        ret = lzma_code(&encoder.s, LZMA_FINISH);
        produced = output.size() - encoder.s.avail_out;
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK)
            throw CompressionException(CompressionError::Unavailable, "LZMA encoding failed: " + Describe(ret));
    }
    output.resize(produced);
    return output;
}

std::array<uint8_t, Lzma::PropertiesSize> Lzma::EncodeProperties(const EncodeOptions& encode)
{
    // Must be the same Preset that EncodeRaw uses, or a decoder would get the wrong settings. The
    // 5 bytes are the packed lc, lp and pb followed by the dictionary size, so NiceLength and
    // EndMarker do not change them.
    lzma_options_lzma options = Preset(encode);
    lzma_filter filter{LZMA_FILTER_LZMA1, &options};
    std::array<uint8_t, PropertiesSize> properties{};
    if (lzma_properties_encode(&filter, properties.data()) != LZMA_OK)
        throw CompressionException(CompressionError::Unavailable, "LZMA properties could not be written");
    return properties;
}

} // namespace Zenvar::Compress
