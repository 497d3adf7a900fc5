#pragma once

#include "protocol/generated/fbs.crew_generated.h"
#include "session/UserProperty.h"

#include <memory>
#include <string>

namespace Zenvar
{

// The one shared object of a user, as far as the session needs it: its id, name
// and privilege, and for the signed-in player the crew rank and crew. Changes are
// announced as UserUpdated. The rest of the user model grows on this class.
class User : public std::enable_shared_from_this<User>
{
public:
    User(std::string id, std::string name);

    // The session's current user (none before the first session metadata arrives).
    static std::shared_ptr<User> Local();
    bool IsLocal() const;

    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    fbs::user::Privilege Privilege() const { return _privilege; }
    // Moderator or above.
    bool HasModPrivilege() const;
    fbs::crew::CrewRank CrewRank() const { return _crewRank; }
    // The player's crew record (kept alive with the buffer it was read from), or none.
    const std::shared_ptr<const fbs::crew::Crew>& Crew() const { return _crew; }

    // Applies the server record; announces what changed when `notify`.
    void Update(const fbs::user::User& record, bool notify);

    // Local user only; any other throws InvalidOperationException.
    void Update(fbs::crew::CrewRank rank);
    void UpdateCrew(std::shared_ptr<const fbs::crew::Crew> crew);

    void DispatchUserUpdate(UserProperty properties);

private:
    void RequireLocal() const;

    std::string _id;
    std::string _name;
    fbs::user::Privilege _privilege = fbs::user::Privilege::NotRegistered;
    fbs::crew::CrewRank _crewRank = fbs::crew::CrewRank::NONE;
    std::shared_ptr<const fbs::crew::Crew> _crew;
};

} // namespace Zenvar
