#include "session/ICurrentRoom.h"

#include "core/ModuleInjector.h"

namespace Zenvar
{

ICurrentRoom* ICurrentRoom::Find()
{
    try
    {
        return &ModuleInjector::GetModule<ICurrentRoom>();
    }
    catch (const InvalidOperationException&)
    {
        // No room manager is loaded: no room is current.
        return nullptr;
    }
}

} // namespace Zenvar
