#pragma once

#include "protocol/generated/fbs.room.core_generated.h"

#include <string>

namespace Zenvar
{

// Where the current room is, as the keep-alive names it.
struct RoomAddress
{
    // The room id, sent as the keep-alive's RoomId.
    std::string Value;
    fbs::room::RoomType RoomType = fbs::room::RoomType::Iso;
    // The room instance, sent as the keep-alive's InstanceId.
    std::string InstanceId;
};

} // namespace Zenvar
