#include "Modules.h"

#include "core/ModuleLoader.h"
#include "assets/AssetManager.h"
#include "assets/FileManager.h"
#include "core/UndoManager.h"

namespace Zenvar::App
{

void RegisterModules()
{
    ModuleFactory::Register<Design::UndoManager>("UndoManager");
    ModuleFactory::Register<FileManager>("FileManager");
    ModuleFactory::Register<Assets::AssetManager>("AssetManager");
}

} // namespace Zenvar::App
