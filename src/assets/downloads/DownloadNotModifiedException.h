#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Downloads
{

// The server answered 304: the stored file is current. The message is the local path.
class DownloadNotModifiedException : public Exception
{
public:
    explicit DownloadNotModifiedException(std::string path) : Exception(std::move(path)) {}
};

} // namespace Zenvar::Downloads
