#pragma once

#include <lzma.h>

#include <string>

namespace Zenvar
{

// A liblzma stream that is always ended, however its user leaves.
struct LzmaStream
{
    lzma_stream s = LZMA_STREAM_INIT;
    LzmaStream() = default;
    LzmaStream(const LzmaStream&) = delete;
    LzmaStream& operator=(const LzmaStream&) = delete;
    ~LzmaStream() { lzma_end(&s); }
};

// A liblzma result as words for an error message.
inline std::string DescribeLzmaError(lzma_ret ret)
{
    switch (ret)
    {
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_OPTIONS_ERROR:
        return "unsupported options";
    case LZMA_DATA_ERROR:
        return "corrupt data";
    case LZMA_BUF_ERROR:
        return "data is truncated";
    default:
        return "error " + std::to_string(static_cast<int>(ret));
    }
}

} // namespace Zenvar
