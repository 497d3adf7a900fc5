#include "assets/ArchiveLzma.h"

#include "core/CoreExceptions.h"
#include "core/LzmaStream.h"

#include <algorithm>
#include <cstdlib>
#include <lzma.h>
#include <memory>
#include <string>

namespace Zenvar::Assets
{

namespace
{



lzma_options_lzma EncoderOptions()
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        throw InvalidOperationException("LZMA encoder presets are unavailable");
    options.dict_size = ArchiveLzma::DictionarySize;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.nice_len = 32;
    // Without LZMA_LZMA1EXT_ALLOW_EOPM no end marker is written.
    options.ext_flags = 0;
    return options;
}

} // namespace

std::vector<uint8_t> ArchiveLzma::Encode(std::span<const uint8_t> data)
{
    lzma_options_lzma options = EncoderOptions();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    std::vector<uint8_t> output(PropertiesSize + data.size() + data.size() / 16 + 1024);
    lzma_filter propertyFilter{LZMA_FILTER_LZMA1, &options};
    if (lzma_properties_encode(&propertyFilter, output.data()) != LZMA_OK)
        throw InvalidOperationException("LZMA properties could not be written");

    LzmaStream encoder;
    lzma_ret ret = lzma_raw_encoder(&encoder.s, filters);
    if (ret != LZMA_OK)
        throw InvalidOperationException("LZMA encoder could not start: " + DescribeLzmaError(ret));
    encoder.s.next_in = data.data();
    encoder.s.avail_in = data.size();
    size_t produced = PropertiesSize;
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

std::vector<uint8_t> ArchiveLzma::Decode(Stream& input, uint32_t compressedSize, uint32_t uncompressedSize)
{
    if (compressedSize < PropertiesSize)
        throw InvalidDataException("LZMA data is shorter than its properties");
    uint8_t properties[PropertiesSize];
    if (input.Read(properties) != PropertiesSize)
        throw InvalidDataException("LZMA data is truncated");

    lzma_filter decoded{LZMA_FILTER_LZMA1, nullptr};
    lzma_ret ret = lzma_properties_decode(&decoded, nullptr, properties, PropertiesSize);
    std::unique_ptr<lzma_options_lzma, void (*)(void*)> options(
        static_cast<lzma_options_lzma*>(decoded.options), std::free);
    if (ret != LZMA_OK)
        throw InvalidDataException("LZMA properties are invalid: " + DescribeLzmaError(ret));
    // A dictionary larger than the whole output is never needed; keeping it to the
    // output's size bounds what a hostile properties block can make us allocate.
    options->dict_size = std::clamp<uint32_t>(uncompressedSize, LZMA_DICT_SIZE_MIN, options->dict_size);
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*options, uncompressedSize);

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, options.get()}, {LZMA_VLI_UNKNOWN, nullptr}};
    LzmaStream decoder;
    ret = lzma_raw_decoder(&decoder.s, filters);
    if (ret != LZMA_OK)
        throw InvalidDataException("LZMA decoder could not start: " + DescribeLzmaError(ret));

    std::vector<uint8_t> output(uncompressedSize);
    decoder.s.next_out = output.data();
    decoder.s.avail_out = output.size();
    uint8_t buffer[64 * 1024];
    size_t remaining = compressedSize - PropertiesSize;
    for (;;)
    {
        if (decoder.s.avail_in == 0 && remaining > 0)
        {
            size_t n = input.Read(std::span<uint8_t>(buffer, std::min(sizeof(buffer), remaining)));
            if (n == 0)
                throw InvalidDataException("LZMA data is truncated");
            remaining -= n;
            decoder.s.next_in = buffer;
            decoder.s.avail_in = n;
        }
        ret = lzma_code(&decoder.s, remaining == 0 ? LZMA_FINISH : LZMA_RUN);
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK)
            throw InvalidDataException("LZMA data could not be decoded: " + DescribeLzmaError(ret));
    }
    if (decoder.s.avail_out != 0)
        throw InvalidDataException("LZMA data decodes to fewer bytes than its entry declares");
    return output;
}

} // namespace Zenvar::Assets
