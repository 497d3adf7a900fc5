#pragma once

#include "platform/base/Exceptions.h"

#include <exception>
#include <string>

namespace Zenvar::Downloads
{

// Reading the body or transforming the downloaded file failed; holds the cause.
class DownloadCorruptedException : public Exception
{
public:
    // `action` is "reading response" or "transforming file".
    DownloadCorruptedException(std::exception_ptr inner, const std::string& url, const std::string& action);

    std::exception_ptr InnerException() const { return _inner; }

private:
    std::exception_ptr _inner;
};

} // namespace Zenvar::Downloads
