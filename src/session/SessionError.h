#pragma once

#include <cstdint>

namespace Zenvar
{

// Why a session stopped or did not start.
enum class SessionError : int32_t
{
    None = 0,
    Unknown = 1,
    ExistingSession = 2,
    ConnectionFailed = 3,
    ConnectionLost = 4,
    InvalidToken = 5,
    InvalidPassword = 6,
    Stopped = 7,
    LoggedOut = 8,
    AdminOnly = 9,
    SocialAccountNotConnectedToZenvar = 10,
    ApplicationQuit = 11,
    ResponseError = 12,
};

// The value's name ("ConnectionLost"), or its number for a value outside the enumeration.
const char* ToString(SessionError error);

} // namespace Zenvar
