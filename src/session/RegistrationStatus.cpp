/*
 * Copies the server's registration table into optional strings that the object owns, so the values
 * outlive the message they were read from and an absent name stays distinct from an empty one.
 */
#include "session/RegistrationStatus.h"

#include "protocol/generated/fbs.user_generated.h"

namespace Zenvar
{

namespace
{
// A missing field gives nullopt, while a present but empty string gives an engaged empty one,
// which the test in HasRegistration counts as true.
std::optional<std::string> Text(const flatbuffers::String* s)
{
    if (!s)
        return std::nullopt;
    return s->str();
}
} // namespace

RegistrationStatus::RegistrationStatus(const fbs::user::RegistrationStatus& s)
    : RegistrationStatus(Text(s.Email()), s.HasPassword(), Text(s.FacebookName()), Text(s.SnapchatName()),
                         Text(s.AppleName()), Text(s.GoogleName()))
{
}

RegistrationStatus::RegistrationStatus(std::optional<std::string> email, bool hasPassword,
                                       std::optional<std::string> facebook,
                                       std::optional<std::string> snapchat, std::optional<std::string> apple,
                                       std::optional<std::string> google)
    : _email(std::move(email)), _hasPassword(hasPassword), _facebookName(std::move(facebook)),
      _snapchatName(std::move(snapchat)), _appleName(std::move(apple)), _googleName(std::move(google))
{
}

bool RegistrationStatus::HasRegistration() const
{
    return _hasPassword || _facebookName || _snapchatName || _appleName || _googleName;
}

} // namespace Zenvar
