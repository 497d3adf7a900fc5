#include "assets/downloads/LzmaTransformer.h"

#include "assets/IFileManager.h"
#include "assets/downloads/PartialFile.h"
#include "core/CoreExceptions.h"
#include "core/Module.h"

#include <lzma.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Zenvar::Downloads
{

namespace
{

struct Decoder
{
    lzma_stream stream = LZMA_STREAM_INIT;
    ~Decoder() { lzma_end(&stream); }
};

// Reads up to `buffer.size()` bytes, looping over short reads; fewer only at the end.
size_t ReadFully(Stream& input, std::span<uint8_t> buffer)
{
    size_t total = 0;
    while (total < buffer.size())
    {
        size_t n = input.Read(buffer.subspan(total));
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void Decode(Stream& input, Stream& output)
{
    std::array<uint8_t, LzmaTransformer::HeaderSize> header{};
    if (ReadFully(input, header) != header.size())
        throw InvalidDataException("The LZMA stream is shorter than its header.");

    // The size field (bytes 5 to 12) is not read: the data runs to its end marker.
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&filter, nullptr, header.data(), 5) != LZMA_OK)
        throw InvalidDataException("The LZMA properties are not valid.");
    std::unique_ptr<void, void (*)(void*)> options(filter.options, std::free);
    lzma_filter filters[2] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
    // The dictionary comes from the download: refuse one that would take the memory.
    if (lzma_raw_decoder_memusage(filters) > LzmaTransformer::MaxDecoderMemory)
        throw InvalidDataException("The LZMA stream asks for a dictionary larger than the decoder allows.");

    Decoder decoder;
    if (lzma_raw_decoder(&decoder.stream, filters) != LZMA_OK)
        throw InvalidDataException("The LZMA decoder could not start.");

    std::vector<uint8_t> in(64 * 1024);
    std::vector<uint8_t> out(64 * 1024);
    bool inputEnded = false;
    for (;;)
    {
        if (decoder.stream.avail_in == 0 && !inputEnded)
        {
            size_t n = input.Read(in);
            decoder.stream.next_in = in.data();
            decoder.stream.avail_in = n;
            inputEnded = n == 0;
        }
        decoder.stream.next_out = out.data();
        decoder.stream.avail_out = out.size();
        lzma_ret ret = lzma_code(&decoder.stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
        size_t produced = out.size() - decoder.stream.avail_out;
        if (produced > 0)
            output.Write(std::span<const uint8_t>(out.data(), produced));
        if (ret == LZMA_STREAM_END)
            return;
        if (ret != LZMA_OK)
        {
            if (ret == LZMA_BUF_ERROR || (inputEnded && produced == 0))
                throw InvalidDataException("The LZMA stream ends before its end-of-stream marker.");
            throw InvalidDataException("The LZMA data is corrupt.");
        }
        if (inputEnded && produced == 0 && decoder.stream.avail_in == 0)
            throw InvalidDataException("The LZMA stream ends before its end-of-stream marker.");
    }
}

} // namespace

Task<> LzmaTransformer::TransformAsync(std::string sourcePath, std::string targetPath)
{
    auto& files = Module<>::Get<IFileManager>();
    auto input = files.OpenRead(sourcePath);
    std::exception_ptr failure;
    try
    {
        // The decoded file appears only once it is whole.
        PartialFile output(files, targetPath);
        Decode(*input, output.Stream());
        output.Commit();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    input->Dispose();
    if (failure)
        std::rethrow_exception(failure);
    co_return;
}

} // namespace Zenvar::Downloads
