/*
 * Collects the migrations the platform offers, picks those still due and runs them one after
 * another in the order they were added, all inside the module's load. A failure is wrapped and
 * leaves through the load's task.
 */
#include "session/MigrationManager.h"

#include "core/ClassInfo.h"
#include "core/CrashManager.h"
#include "session/AndroidMigration.h"
#include "session/MigrationFailedException.h"

#include <exception>
#include <typeinfo>

namespace Zenvar
{

void MigrationManager::AddMigrations()
{
    if (AndroidMigration::PluginInstance())
        _migrations.push_back(std::make_unique<AndroidMigration>());
}

Task<> MigrationManager::LoadAsync(AsyncContext)
{
    // Kept out of the coroutine frame: the failure is rethrown from a handler.
    RunMigrations();
    co_return;
}

void MigrationManager::RunMigrations()
{
    AddMigrations();
    // Every migration is asked before the first one runs, so running one cannot change which
    // others were picked. The raw pointers stay valid because _migrations owns the objects until
    // it is cleared at the end.
    std::vector<IMigration*> due;
    for (auto& migration : _migrations)
        if (migration->IsAvailable())
            due.push_back(migration.get());
    if (!due.empty())
        CrashManager::Log("MigrationManager: " + std::to_string(due.size()) + " migration(s) available");
    for (auto* migration : due)
    {
        CrashManager::Log(std::string("MigrationManager: running ") +
                          ClassInfo::ShortName(typeid(*migration)));
        try
        {
            migration->Run();
        }
        catch (const std::exception& e)
        {
            CrashManager::Log("MigrationManager: migration failed");
            // The message holds only the cause's text; current_exception keeps the original
            // object, so its type can still be recovered.
            throw MigrationFailedException(e.what(), std::current_exception());
        }
        CrashManager::Log("MigrationManager: migration completed");
    }
    _migrations.clear();
}

} // namespace Zenvar
