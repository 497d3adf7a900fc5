/*
 * Hands the services' initialization to Async::Run and returns an already completed task, so the
 * load never awaits it.
 */
#include "session/EngineServicesManager.h"

#include "core/Async.h"
#include "platform/sdk/EngineServices.h"
#include "platform/tasks/Tasks.h"

namespace Zenvar
{

Task<> EngineServicesManager::LoadAsync(AsyncContext)
{
    Async::Run([]() -> Task<> { co_await Sdk::EngineServices::InitializeAsync(); });
    return Tasks::CompletedTask();
}

} // namespace Zenvar
