#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Compress
{

// Why a stream did not decode (or encode); callers word it for their own users.
enum class CompressionError
{
    BadHeader,      // properties or container header that no decoder accepts
    Truncated,      // the input ends before the data does
    Corrupt,        // data that does not decode
    TooLong,        // more output than the caller's cap, or than the declared size
    TooShort,       // less output than the declared size
    MemoryLimit,    // the decoder would need more memory than the caller allows
    Unavailable,    // the library could not start a coder
};

class CompressionException : public Exception
{
public:
    CompressionException(CompressionError error, std::string message)
        : Exception(std::move(message)), _error(error)
    {
    }
    CompressionError Error() const noexcept { return _error; }

private:
    CompressionError _error;
};

} // namespace Zenvar::Compress
