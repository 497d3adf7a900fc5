#include "Modules.h"

#include "core/ModuleLoader.h"
#include "core/UndoManager.h"

namespace Zenvar::App
{

void RegisterModules()
{
    ModuleFactory::Register<Design::UndoManager>("UndoManager");
}

} // namespace Zenvar::App
