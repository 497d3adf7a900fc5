#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Downloads
{

// The transfer itself failed: no connection, a refused TLS peer, a connection lost
// before or while the body arrived.
class HttpRequestException : public Exception
{
public:
    explicit HttpRequestException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Downloads
