#pragma once

#include <cstdint>

namespace Zenvar
{

// The close codes of RFC 6455, plus "not set".
enum class WebSocketCloseCode : int32_t
{
    NotSet = 0,
    Normal = 1000,
    Away = 1001,
    ProtocolError = 1002,
    UnsupportedData = 1003,
    Undefined = 1004,
    NoStatus = 1005,
    Abnormal = 1006,
    InvalidData = 1007,
    PolicyViolation = 1008,
    TooBig = 1009,
    MandatoryExtension = 1010,
    ServerError = 1011,
    TlsHandshakeFailure = 1015,
};

// Whether a peer's close status is one of the named codes (NotSet excepted).
inline bool IsKnownCloseCode(int status)
{
    return (status >= 1000 && status <= 1011) || status == 1015;
}

} // namespace Zenvar
