#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "session/IMigration.h"

#include <memory>
#include <vector>

namespace Zenvar
{

// Runs, once at start and before the session starts, every migration of the
// platform that is still due. Its lines go to the crash reporter's log.
class MigrationManager final : public Module<MigrationManager>, public IModule
{
public:
    // The migrations of the platform: the earlier mobile application's preferences
    // where the platform has a bridge to them, none on the desktop.
    void AddMigrations();
    size_t MigrationCount() const { return _migrations.size(); }

private:
    // Does all its work before it returns; a failed migration fails the task with
    // MigrationFailedException and stops the ones after it.
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override { _migrations.clear(); }
    void RunMigrations();

    std::vector<std::unique_ptr<IMigration>> _migrations;
};

} // namespace Zenvar
