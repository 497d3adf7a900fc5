#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Downloads
{

// The server answered 404. The message is the URL.
class DownloadNotFoundException : public Exception
{
public:
    explicit DownloadNotFoundException(std::string url) : Exception(std::move(url)) {}
};

} // namespace Zenvar::Downloads
