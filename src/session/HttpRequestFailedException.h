#pragma once

#include "core/AsyncCancelException.h"

#include <cstdint>
#include <string>

namespace Zenvar
{

// A failed HTTP request. Still an AsyncCancelException for the callers that treat
// every HTTP failure as one, but it carries the status (0 when no reply came) and the
// error text, so that the failure can be told and logged.
class HttpRequestFailedException : public AsyncCancelException
{
public:
    HttpRequestFailedException(int64_t status, std::string errorText)
        : AsyncCancelException("HTTP request failed (status " + std::to_string(status) + "): " + errorText),
          _status(status), _errorText(std::move(errorText))
    {
    }
    int64_t Status() const noexcept { return _status; }
    const std::string& ErrorText() const noexcept { return _errorText; }

private:
    int64_t _status;
    std::string _errorText;
};

} // namespace Zenvar
