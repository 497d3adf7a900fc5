/*
 * Applies server records and crew changes to a user object and sends UserUpdated signals. The
 * record overload gathers change flags first and sends at most one signal at the end; the crew
 * methods check for the local user, store the value and signal at once.
 */
#include "session/User.h"

#include "platform/base/Exceptions.h"
#include "session/Session.h"
#include "session/SessionSignals.h"

namespace Zenvar
{

User::User(std::string id, std::string name) : _id(std::move(id)), _name(std::move(name)) {}

std::shared_ptr<User> User::Local()
{
    auto* session = Session::Instance();
    return session ? session->User() : nullptr;
}

bool User::IsLocal() const
{
    // Compared by object identity, not by id. Without a session Local() is null, so no user counts
    // as local.
    const auto local = Local();
    return local.get() == this;
}

bool User::HasModPrivilege() const
{
    // Rests on the numeric order of the enum: a privilege added above Normal2 passes this test.
    return static_cast<int>(_privilege) > static_cast<int>(fbs::user::Privilege::Normal2);
}

void User::Update(const fbs::user::User& record, bool notify)
{
    UserProperty changed = UserProperty::None;
    // A record without a name keeps the old one.
    if (record.Username() && record.Username()->str() != _name)
    {
        _name = record.Username()->str();
        changed |= UserProperty::Name;
    }
    if (record.Privilege() != _privilege)
        _privilege = record.Privilege();
    if (notify && changed != UserProperty::None)
        DispatchUserUpdate(changed);
}

void User::RequireLocal() const
{
    if (!IsLocal())
        throw InvalidOperationException("This update method can only be called on the local user");
}

void User::Update(fbs::crew::CrewRank rank)
{
    RequireLocal();
    _crewRank = rank;
    DispatchUserUpdate(UserProperty::CrewRank);
}

void User::UpdateCrew(std::shared_ptr<const fbs::crew::Crew> crew)
{
    RequireLocal();
    _crew = std::move(crew);
    DispatchUserUpdate(UserProperty::Crew);
}

void User::DispatchUserUpdate(UserProperty properties)
{
    Signals::UserUpdated signal;
    // The object must be owned by a shared_ptr, or shared_from_this throws std::bad_weak_ptr.
    signal.User = shared_from_this();
    signal.Properties = static_cast<uint32_t>(properties);
    Signal<>::Dispatch(signal);
}

} // namespace Zenvar
