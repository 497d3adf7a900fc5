#pragma once

#include "protocol/SchemaTypes.h"
#include "session/SessionError.h"

#include <memory>

namespace Zenvar
{

// The result of every start of a session: why it did not start, and the server's
// error reply when the HTTP login answered with one.
class SessionStartError
{
public:
    using ErrorResponsePtr = std::shared_ptr<const fbs::networking::ErrorResponse>;

    // The shared result of a start that succeeded.
    static const std::shared_ptr<const SessionStartError>& None();
    static std::shared_ptr<const SessionStartError> Simple(SessionError error);
    // Error ResponseError with the reply.
    static std::shared_ptr<const SessionStartError> Response(ErrorResponsePtr error);

    SessionError Error() const { return _error; }
    // Present only when the HTTP login answered with an error reply.
    const ErrorResponsePtr& ErrorResponse() const { return _errorResponse; }

    // True for ConnectionFailed and ConnectionLost only. Throws
    // ArgumentOutOfRangeException for a value outside the enumeration.
    bool AllowsRetry() const;
    static bool AllowsRetry(SessionError error);

    SessionStartError(SessionError error, ErrorResponsePtr response)
        : _error(error), _errorResponse(std::move(response))
    {
    }

private:
    SessionError _error;
    ErrorResponsePtr _errorResponse;
};

using SessionStartErrorPtr = std::shared_ptr<const SessionStartError>;

} // namespace Zenvar
