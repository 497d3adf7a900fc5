#pragma once

#include "core/Signal.h"

#include <memory>
#include <string>

namespace Zenvar
{

// One server message as its channel raises it: the frame's id (for a reply, the
// id of the request it answers) and the content table. The table is read in place
// from the dispatcher's one copy of the frame's payload, which `Content` keeps
// alive: a listener may keep the pointer after the dispatch has returned.
template <class TContent> struct ServerMessage : ISignal
{
    std::string Id;
    std::shared_ptr<const TContent> Content;
};

} // namespace Zenvar
