#pragma once

#include "protocol/SchemaTypes.h"

#include <string>

namespace Zenvar
{

// The room the client is in, as the session's dispatch sees it. Implemented by
// the room subsystem; used on the main thread only.
class IRoom
{
public:
    virtual ~IRoom() = default;

    // The id of the room's info.
    virtual std::string Id() const = 0;
    // For a 3D room the instance id of its address, otherwise the room's id.
    virtual std::string InstanceId() const = 0;
    // Room3D for a 3D room, otherwise `type`: the service of a request that two services carry.
    virtual fbs::networking::socket::ClientServiceType
    GetClientEnvelope(fbs::networking::socket::ClientServiceType type) const = 0;
    // A room whose scene object has been destroyed counts as no room.
    virtual bool IsDestroyed() const = 0;
};

} // namespace Zenvar
