/*
 * Turns session errors and session states into text, and builds the immutable result objects that
 * say how a session start ended. Success is one shared object, while failures are allocated per
 * call, with or without the server's reply. A caller that holds such a result asks it whether a
 * retry makes sense, and that answer depends on the error code alone, not on the reply.
 */
#include "session/SessionStartError.h"

#include "platform/base/Exceptions.h"
#include "session/SessionState.h"

#include <string>

namespace Zenvar
{

// The switch has no default, so a value without a case, such as a cast integer, leaves it and
// comes back as "?".
const char* ToString(SessionError error)
{
    switch (error)
    {
    case SessionError::None:
        return "None";
    case SessionError::Unknown:
        return "Unknown";
    case SessionError::ExistingSession:
        return "ExistingSession";
    case SessionError::ConnectionFailed:
        return "ConnectionFailed";
    case SessionError::ConnectionLost:
        return "ConnectionLost";
    case SessionError::InvalidToken:
        return "InvalidToken";
    case SessionError::InvalidPassword:
        return "InvalidPassword";
    case SessionError::Stopped:
        return "Stopped";
    case SessionError::LoggedOut:
        return "LoggedOut";
    case SessionError::AdminOnly:
        return "AdminOnly";
    case SessionError::SocialAccountNotConnectedToZenvar:
        return "SocialAccountNotConnectedToZenvar";
    case SessionError::ApplicationQuit:
        return "ApplicationQuit";
    case SessionError::ResponseError:
        return "ResponseError";
    }
    return "?";
}

const char* ToString(SessionState state)
{
    switch (state)
    {
    case SessionState::Starting:
        return "Starting";
    case SessionState::Started:
        return "Started";
    case SessionState::Stopped:
        return "Stopped";
    }
    return "?";
}

const std::shared_ptr<const SessionStartError>& SessionStartError::None()
{
    // Built on the first call and kept for the life of the program; C++ makes this initialisation
    // happen once even when threads race.
    static const auto none = std::make_shared<const SessionStartError>(SessionError::None, nullptr);
    return none;
}

std::shared_ptr<const SessionStartError> SessionStartError::Simple(SessionError error)
{
    // Success is routed to the shared object, so this path allocates for failures only.
    if (error == SessionError::None)
        return None();
    return std::make_shared<const SessionStartError>(error, nullptr);
}

std::shared_ptr<const SessionStartError> SessionStartError::Response(ErrorResponsePtr error)
{
    return std::make_shared<const SessionStartError>(SessionError::ResponseError, std::move(error));
}

bool SessionStartError::AllowsRetry() const
{
    return AllowsRetry(_error);
}

bool SessionStartError::AllowsRetry(SessionError error)
{
    const auto value = static_cast<int32_t>(error);
    // ResponseError serves as the upper bound here: an enumerator with a greater value would throw
    // until this check is changed too.
    if (value < 0 || value > static_cast<int32_t>(SessionError::ResponseError))
        throw ArgumentOutOfRangeException(
            "Specified argument was out of the range of valid values. (Parameter 'error', actual value " +
            std::to_string(value) + ")");
    return error == SessionError::ConnectionFailed || error == SessionError::ConnectionLost;
}

} // namespace Zenvar
