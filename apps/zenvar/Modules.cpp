/*
 * Fills the module factory with the pairs of class and name from which the client's module tree is
 * built. It has to run before ModuleFactory::LoadTreeFile reads modules.json, as the client's main
 * does. A new module class needs its own line here before the tree can name it.
 */
#include "Modules.h"

#include "core/ModuleLoader.h"
#include "assets/AssetManager.h"
#include "assets/FileManager.h"
#include "assets/downloads/DownloadManager.h"
#include "assets/world/TagManager.h"
#include "core/UndoManager.h"
#include "localization/LocalizationManager.h"
#include "session/CoreModule.h"
#include "session/AccountSettings.h"
#include "session/FeatureManager.h"
#include "session/HttpManager.h"
#include "session/MigrationManager.h"
#include "session/Session.h"
#include "session/SessionPopupManager.h"
#include "session/Settings.h"
#include "session/UserManager.h"
#include "session/WebPageManager.h"

namespace Zenvar::App
{

void RegisterModules()
{
    // The registered name is the bare class name without its namespace, so two classes of the same
    // name in different namespaces would need different strings. Changing a string here means
    // changing the configured tree with it.
    ModuleFactory::Register<Design::UndoManager>("UndoManager");
    ModuleFactory::Register<FileManager>("FileManager");
    ModuleFactory::Register<Assets::AssetManager>("AssetManager");
    ModuleFactory::Register<Downloads::DownloadManager>("DownloadManager");
    ModuleFactory::Register<VirtualWorld::TagManager>("TagManager");
    ModuleFactory::Register<CoreModule>("CoreModule");
    ModuleFactory::Register<Settings>("Settings");
    ModuleFactory::Register<MigrationManager>("MigrationManager");
    ModuleFactory::Register<Localization::LocalizationManager>("LocalizationManager");
    ModuleFactory::Register<FeatureManager>("FeatureManager");
    ModuleFactory::Register<HttpManager>("HttpManager");
    ModuleFactory::Register<UserManager>("UserManager");
    ModuleFactory::Register<Session>("Session");
    ModuleFactory::Register<AccountSettings>("AccountSettings");
    ModuleFactory::Register<WebPageManager>("WebPageManager");
    ModuleFactory::Register<SessionPopupManager>("SessionPopupManager");
}

} // namespace Zenvar::App
