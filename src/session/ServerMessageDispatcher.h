#pragma once

#include "protocol/SchemaTypes.h"

namespace Zenvar
{

// Raises every server frame as a typed signal: the frame's payload is copied once,
// verified as its service's content table, and its content raised as
// ServerMessage<T> on the channel of its table type (shared by every service that
// carries the table). Events of the room services reach their listeners only when
// they belong to the current room. Main thread only.
class ServerMessageDispatcher
{
public:
    ServerMessageDispatcher() = delete;

    // Ignored service types (legacy JSON, JSON, the draw and werewolves rooms, and
    // values above the last service) end without a signal. Throws
    // InvalidMessageException for a payload that is absent or does not verify as
    // its content table, and NotImplementedException "Server message
    // '<service>.<member>` not handled" for a content type that is NONE or names no
    // member. A listener's exception passes through unchanged.
    static void Dispatch(const fbs::networking::socket::ServerMessage& serverMessage);
};

} // namespace Zenvar
