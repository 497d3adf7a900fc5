#pragma once

#include "session/IRoom.h"
#include "session/RoomAddress.h"

#include <memory>
#include <optional>

namespace Zenvar
{

// What the session needs of the room manager: the current room's address for
// the keep-alive and the current room for the room filter of dispatch. The room
// subsystem's manager implements it and registers it as a module interface; the
// session looks it up when it needs it, since that module loads after the session.
class ICurrentRoom
{
public:
    virtual ~ICurrentRoom() = default;

    // The address of the joined room, none when no room is current. Called from
    // the session's reader thread: the implementation must return a consistent
    // copy whatever the main thread is doing.
    virtual std::optional<RoomAddress> CurrentRoomAddress() const = 0;

    // The room the client is in, or null. Main thread only.
    virtual std::shared_ptr<const IRoom> CurrentRoom() const = 0;

    // The registered room manager, or null when none is registered.
    static ICurrentRoom* Find();
};

} // namespace Zenvar
