#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Downloads
{

// The server answered with a status that is neither success, not-modified, denied
// nor not-found. The message is the URL.
class DownloadNotAvailableException : public Exception
{
public:
    explicit DownloadNotAvailableException(std::string url) : Exception(std::move(url)) {}
};

} // namespace Zenvar::Downloads
