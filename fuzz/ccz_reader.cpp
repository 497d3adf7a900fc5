// Feeds arbitrary bytes to the CCZ texture reader. Half of the inputs are used as
// the container as they stand; the other half become a container with a plausible
// header and a real deflate body (both then partly overwritten by input bytes), so
// that the inflating path is reached, not only the header checks.
#include "core/ByteArrayUtility.h"
#include "platform/compress/Deflate.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace
{

std::vector<uint8_t> Container(const uint8_t* data, size_t size)
{
    // Layout of the input: [version][length delta][tweak count][tweaks...][payload]
    uint8_t version = size > 0 ? data[0] % 4 : 0;
    int8_t delta = size > 1 ? static_cast<int8_t>(data[1]) : 0;
    size_t tweaks = size > 2 ? data[2] % 8 : 0;
    size_t header = 3 + 2 * tweaks;
    const uint8_t* payload = size > header ? data + header : data;
    size_t payloadSize = size > header ? size - header : 0;

    // A zlib stream header (which the reader skips) and a raw deflate body.
    std::vector<uint8_t> z{0x78, 0x9C};
    auto body = Zenvar::Compress::Deflate::DeflateRaw(std::span<const uint8_t>(payload, payloadSize));
    z.insert(z.end(), body.begin(), body.end());

    auto declared = static_cast<uint32_t>(static_cast<int64_t>(payloadSize) + delta);
    std::vector<uint8_t> out{'C', 'C', 'Z', '!', 0, 0, 0, version, 0, 0, 0, 0};
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(declared >> s));
    out.insert(out.end(), z.begin(), z.end());
    for (size_t i = 0; i < tweaks && 4 + 2 * i < size; ++i)
    {
        size_t at = data[3 + 2 * i] % out.size();
        out[at] = data[4 + 2 * i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        if (size > 0 && (data[0] & 0x80))
        {
            auto container = Container(data + 1, size - 1);
            Zenvar::ByteArrayUtility::DecompressCCZ(container);
        }
        else
        {
            int offset = size > 1 ? data[0] % 4 : 0;
            Zenvar::ByteArrayUtility::DecompressCCZ(std::span<const uint8_t>(data, size), offset);
        }
    }
    catch (const std::exception&)
    {
        // A clear error is the expected outcome for bad input.
    }
    return 0;
}
