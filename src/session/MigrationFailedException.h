#pragma once

#include "platform/base/Exceptions.h"

#include <exception>
#include <string>

namespace Zenvar
{

// A start-up migration failed; the cause is kept as the inner exception.
class MigrationFailedException : public Exception
{
public:
    MigrationFailedException(std::string message, std::exception_ptr cause)
        : Exception(std::move(message)), _cause(std::move(cause))
    {
    }
    const std::exception_ptr& InnerException() const noexcept { return _cause; }

private:
    std::exception_ptr _cause;
};

} // namespace Zenvar
