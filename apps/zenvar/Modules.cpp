#include "Modules.h"

#include "core/ModuleLoader.h"

namespace Zenvar::App
{

void RegisterModules()
{
}

} // namespace Zenvar::App
