/*
 * Drives liblzma's own coders over LZMA1 data held wholly in memory. Each entry point starts a
 * stream and hands it to Run, which codes everything in a single call and throws unless the stream
 * reached its end. The stored layout is five property bytes followed by raw data: encoding writes
 * those bytes in front of a raw stream, and decoding slips a size in between to form the header
 * that the alone decoder reads.
 */
#include "support/LzmaReference.h"

#include <lzma.h>

#include <stdexcept>

namespace Zenvar::Testing
{

namespace
{

// Runs a started stream over the whole input into a buffer of `capacity` bytes.
std::vector<uint8_t> Run(lzma_stream& s, const std::vector<uint8_t>& input, size_t capacity, size_t offset = 0)
{
    std::vector<uint8_t> out(capacity);
    s.next_in = input.data();
    s.avail_in = input.size();
    s.next_out = out.data() + offset;
    s.avail_out = out.size() - offset;
    lzma_ret ret = lzma_code(&s, LZMA_FINISH);
    // avail_out is the unused room, so the offset bytes stay in front of what the coder wrote.
    out.resize(out.size() - s.avail_out);
    // Freed before the check, so that the throw does not leak the coder.
    lzma_end(&s);
    if (ret != LZMA_STREAM_END)
        throw std::runtime_error("liblzma did not finish: " + std::to_string(static_cast<int>(ret)));
    return out;
}

} // namespace

std::vector<uint8_t> LzmaReference::EncodeAlone(const std::vector<uint8_t>& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &options) != LZMA_OK)
        throw std::runtime_error("liblzma's alone encoder did not start");
    return Run(s, data, data.size() + data.size() / 8 + 1024);
}

std::vector<uint8_t> LzmaReference::EncodeStoredWithEndMarker(const std::vector<uint8_t>& data,
                                                              uint32_t dictionarySize)
{
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
    options.dict_size = dictionarySize;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    lzma_filter props{LZMA_FILTER_LZMA1, &options};
    lzma_properties_encode(&props, properties);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK)
        throw std::runtime_error("liblzma's raw encoder did not start");
    // For 100 bytes of data this reserves 1229, of which the coder gets 1224.
    auto out = Run(s, data, 5 + data.size() * 2 + 1024, 5);
    std::copy(properties, properties + 5, out.begin());
    return out;
}

std::vector<uint8_t> LzmaReference::DecodeStored(const std::vector<uint8_t>& stored, uint64_t size)
{
    std::vector<uint8_t> alone(stored.begin(), stored.begin() + 5);
    // Little-endian: a size of 258 becomes 2, 1 and six zero bytes.
    for (int i = 0; i < 8; ++i)
        alone.push_back(static_cast<uint8_t>(size >> (8 * i)));
    alone.insert(alone.end(), stored.begin() + 5, stored.end());
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK)
        throw std::runtime_error("liblzma's alone decoder did not start");
    return Run(s, alone, size);
}

} // namespace Zenvar::Testing
