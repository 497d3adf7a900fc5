/*
 * Gives a refused download its own exception type, so that a handler can tell it from a failed
 * transfer.
 */
#pragma once

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Downloads
{

// The server refused access (401 or 403).
class UnauthorizedAccessException : public Exception
{
public:
    UnauthorizedAccessException() : Exception("Attempted to perform an unauthorized operation.") {}
    explicit UnauthorizedAccessException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Downloads
