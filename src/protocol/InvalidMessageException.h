#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Protocol
{

// A buffer from outside (a frame, its payload, a nested blob, a descriptor
// file) that failed verification; nothing of it was read.
class InvalidMessageException : public Exception
{
public:
    explicit InvalidMessageException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Protocol
