/*
 * Inflates and deflates raw deflate data in memory through zlib. Each call sets up its own zlib
 * stream inside a small guard struct, whose destructor releases it on return and on throw alike.
 * Inflating works against a size the caller declares: the buffer grows in steps up to that size,
 * and a stream that ends earlier or goes on longer is an error. Deflating is a single call into a
 * buffer sized for the worst case.
 */
#include "platform/compress/Deflate.h"

#include "platform/compress/CompressionException.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace Zenvar::Compress
{

namespace
{

struct InflateStream
{
    // Zeroed because zlib reads the allocator fields at start-up; null there selects its default
    // allocator.
    z_stream z{};
    // Set only after a successful start, so the destructor does not end a stream that was never
    // set up.
    bool open = false;
    ~InflateStream()
    {
        if (open)
            inflateEnd(&z);
    }
};

struct DeflateStream
{
    z_stream z{};
    bool open = false;
    ~DeflateStream()
    {
        if (open)
            deflateEnd(&z);
    }
};

[[noreturn]] void Corrupt(const z_stream& z)
{
    // zlib can fail without setting msg, and a std::string cannot be built from null, hence the
    // fallback text.
    throw CompressionException(CompressionError::Corrupt,
                               std::string("Corrupt deflate data: ") + (z.msg ? z.msg : "inflate failed"));
}

} // namespace

std::vector<uint8_t> Deflate::InflateRaw(std::span<const uint8_t> input, uint64_t size, const DecodeLimits& limits)
{
    if (size > limits.OutputCap)
        throw CompressionException(CompressionError::TooLong, "Deflate data declares " + std::to_string(size) +
                                                                  " bytes, more than the limit of " +
                                                                  std::to_string(limits.OutputCap));
    InflateStream inflater;
    // Negative window bits select raw data, with no header and no trailing checksum.
    if (inflateInit2(&inflater.z, -MAX_WBITS) != Z_OK)
        throw CompressionException(CompressionError::Unavailable, "The inflater could not start");
    inflater.open = true;
    // A raw inflater's window is fixed at 32 KiB; inputs above 4 GiB do not occur here.
    inflater.z.next_in = const_cast<Bytef*>(input.data());
    inflater.z.avail_in = static_cast<uInt>(std::min<size_t>(input.size(), UINT32_MAX));

    // The buffer grows towards the declared size as data actually inflates, so a
    // header alone cannot make it claim memory; it never grows past that size.
    std::vector<uint8_t> output(std::min<uint64_t>(size, 64 * 1024));
    size_t produced = 0;
    for (;;)
    {
        if (produced == output.size())
        {
            // A declared size of 0 comes here on the first pass, since the buffer starts out
            // empty.
            if (output.size() == size)
            {
                // Full: the stream must end here without producing anything more.
                uint8_t extra;
                inflater.z.next_out = &extra;
                inflater.z.avail_out = 1;
                int ret = inflate(&inflater.z, Z_NO_FLUSH);
                // The end counts only if the spare byte is still unused. A stream that ends in the
                // very call that fills the buffer leaves through the later break instead.
                if (ret == Z_STREAM_END && inflater.z.avail_out == 1)
                    break;
                if (ret == Z_OK || ret == Z_STREAM_END)
                    throw CompressionException(CompressionError::TooLong,
                                               "Deflate data is longer than its declared length of " +
                                                   std::to_string(size) + " bytes");
                if (ret == Z_BUF_ERROR)
                    throw CompressionException(CompressionError::Truncated, "Deflate data is truncated");
                Corrupt(inflater.z);
            }
            // Doubles up to the declared size: 150000 bytes take buffers of 65536, 131072 and then
            // 150000.
            output.resize(std::min<uint64_t>(size, output.size() * 2));
        }
        // Set anew on each pass, because the resize may have moved the buffer.
        inflater.z.next_out = output.data() + produced;
        inflater.z.avail_out = static_cast<uInt>(output.size() - produced);
        int ret = inflate(&inflater.z, Z_NO_FLUSH);
        produced = output.size() - inflater.z.avail_out;
        if (ret == Z_STREAM_END)
            break;
        // Z_BUF_ERROR means no progress was possible. There is room for output at this point, so
        // with no input left the data has been cut off.
        if (ret == Z_BUF_ERROR && inflater.z.avail_in == 0)
            throw CompressionException(CompressionError::Truncated, "Deflate data is truncated");
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            Corrupt(inflater.z);
    }
    if (produced != size)
        throw CompressionException(CompressionError::TooShort,
                                   "Deflate data inflates to " + std::to_string(produced) +
                                       " bytes instead of its declared length of " + std::to_string(size));
    output.resize(produced);
    return output;
}

std::vector<uint8_t> Deflate::DeflateRaw(std::span<const uint8_t> data)
{
    DeflateStream deflater;
    if (deflateInit2(&deflater.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw CompressionException(CompressionError::Unavailable, "The deflater could not start");
    deflater.open = true;
    // deflateBound depends on the settings, so it must follow deflateInit2. Its bound lets one
    // Z_FINISH call complete, which is why any result but Z_STREAM_END is a failure.
    std::vector<uint8_t> output(deflateBound(&deflater.z, static_cast<uLong>(data.size())));
    deflater.z.next_in = const_cast<Bytef*>(data.data());
    deflater.z.avail_in = static_cast<uInt>(data.size());
    deflater.z.next_out = output.data();
    deflater.z.avail_out = static_cast<uInt>(output.size());
    if (deflate(&deflater.z, Z_FINISH) != Z_STREAM_END)
        throw CompressionException(CompressionError::Unavailable, "Deflating failed");
    output.resize(output.size() - deflater.z.avail_out);
    return output;
}

} // namespace Zenvar::Compress
