#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "protocol/SchemaTypes.h"
#include "session/User.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Zenvar
{

// The user identity map: one live User per user id, held weakly, made on first
// sight and updated from every server record that describes it.
class UserManager final : public Module<UserManager>, public IModule
{
public:
    // The one shared user for the record: the live one of its id, updated from the
    // record (announced as UserUpdated), or a new one. None for an absent record.
    static std::shared_ptr<User> GetUser(const fbs::user::User* record);

    // The live user of an id, or none.
    static std::shared_ptr<User> TryGetUser(const std::string& id);

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    static std::mutex s_mutex;
    static std::map<std::string, std::weak_ptr<User>> s_users;
};

} // namespace Zenvar
