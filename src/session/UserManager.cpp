/*
 * Hands out one shared User per id from a mutex-guarded map of weak pointers, so the map itself
 * keeps no user alive. GetUser finds or creates the object under the lock and applies the record
 * after releasing it.
 */
#include "session/UserManager.h"

namespace Zenvar
{

std::mutex UserManager::s_mutex;
std::map<std::string, std::weak_ptr<User>> UserManager::s_users;

std::shared_ptr<User> UserManager::GetUser(const fbs::user::User* record)
{
    if (!record)
        return nullptr;
    const std::string id = record->Id() ? record->Id()->str() : std::string();
    std::shared_ptr<User> user;
    bool existed = false;
    {
        std::lock_guard lock(s_mutex);
        // Inserts an empty entry for a new id; an expired entry is reused the same way and gets
        // the new object below.
        auto& entry = s_users[id];
        user = entry.lock();
        existed = user != nullptr;
        if (!user)
        {
            user = std::make_shared<User>(id, record->Username() ? record->Username()->str() : std::string());
            // A user made here is updated without a signal, because existed stays false.
            entry = user;
        }
    }
    // Announced outside the lock: listeners may look users up.
    user->Update(*record, existed);
    return user;
}

std::shared_ptr<User> UserManager::TryGetUser(const std::string& id)
{
    std::lock_guard lock(s_mutex);
    auto found = s_users.find(id);
    return found == s_users.end() ? nullptr : found->second.lock();
}

Task<> UserManager::LoadAsync(AsyncContext)
{
    co_return;
}

void UserManager::Unload()
{
    // Drops only the weak entries: a User still held elsewhere lives on, but a later GetUser for
    // its id makes a second object.
    std::lock_guard lock(s_mutex);
    s_users.clear();
}

} // namespace Zenvar
