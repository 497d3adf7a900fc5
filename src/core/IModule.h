#pragma once

#include "core/AsyncContext.h"
#include "platform/tasks/Task.h"

namespace Zenvar
{

// The contract of a manager: its own start-up and shutdown. Managers override these
// privately, keeping them out of their public surface.
class IModule
{
public:
    virtual ~IModule() = default;
    virtual Task<> LoadAsync(AsyncContext ctx) = 0;
    virtual void Unload() = 0;
};

} // namespace Zenvar
