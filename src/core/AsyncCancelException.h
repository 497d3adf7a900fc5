#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar
{

// The operation's context was cancelled (or the session is not connected). The one
// exception that an operation's top level swallows silently.
class AsyncCancelException : public OperationCanceledException
{
public:
    AsyncCancelException() = default;

protected:
    explicit AsyncCancelException(std::string message) : OperationCanceledException(std::move(message)) {}
};

} // namespace Zenvar
