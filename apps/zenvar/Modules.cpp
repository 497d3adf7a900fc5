#include "Modules.h"

#include "core/ModuleLoader.h"
#include "assets/AssetManager.h"
#include "assets/FileManager.h"
#include "assets/downloads/DownloadManager.h"
#include "assets/world/TagManager.h"
#include "core/UndoManager.h"
#include "localization/LocalizationManager.h"
#include "session/FeatureManager.h"
#include "session/HttpManager.h"
#include "session/Settings.h"

namespace Zenvar::App
{

void RegisterModules()
{
    ModuleFactory::Register<Design::UndoManager>("UndoManager");
    ModuleFactory::Register<FileManager>("FileManager");
    ModuleFactory::Register<Assets::AssetManager>("AssetManager");
    ModuleFactory::Register<Downloads::DownloadManager>("DownloadManager");
    ModuleFactory::Register<VirtualWorld::TagManager>("TagManager");
    ModuleFactory::Register<Settings>("Settings");
    ModuleFactory::Register<Localization::LocalizationManager>("LocalizationManager");
    ModuleFactory::Register<FeatureManager>("FeatureManager");
    ModuleFactory::Register<HttpManager>("HttpManager");
}

} // namespace Zenvar::App
