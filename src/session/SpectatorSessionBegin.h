#pragma once

#include "core/Signal.h"
#include "protocol/SchemaTypes.h"

#include <memory>

namespace Zenvar::Signals
{

// A guest's session has begun: the room it watches comes in the metadata.
struct SpectatorSessionBegin : ISignal
{
    explicit SpectatorSessionBegin(
        std::shared_ptr<const fbs::networking::socket::system::SpectatorSessionMetadataEvent> metaData)
        : MetaData(std::move(metaData))
    {
    }
    std::shared_ptr<const fbs::networking::socket::system::SpectatorSessionMetadataEvent> MetaData;
};

} // namespace Zenvar::Signals
