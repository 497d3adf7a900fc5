#pragma once

#include "core/IModule.h"
#include "core/Module.h"

namespace Zenvar
{

// Starts the engine's online services at load without waiting for them: the module is
// loaded whether or not they come up, and a failure goes to the async runtime's
// handling of a failed operation.
class EngineServicesManager final : public Module<EngineServicesManager>, public IModule
{
private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override {}
};

} // namespace Zenvar
