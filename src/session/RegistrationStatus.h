#pragma once

#include "protocol/SchemaTypes.h"

#include <optional>
#include <string>

namespace Zenvar
{

// The account's registrations as the server reports them; immutable.
class RegistrationStatus
{
public:
    explicit RegistrationStatus(const fbs::user::RegistrationStatus& status);
    RegistrationStatus(std::optional<std::string> email, bool hasPassword,
                       std::optional<std::string> facebook, std::optional<std::string> snapchat,
                       std::optional<std::string> apple, std::optional<std::string> google);

    const std::optional<std::string>& Email() const { return _email; }
    bool HasPassword() const { return _hasPassword; }
    const std::optional<std::string>& FacebookName() const { return _facebookName; }
    const std::optional<std::string>& SnapchatName() const { return _snapchatName; }
    const std::optional<std::string>& AppleName() const { return _appleName; }
    const std::optional<std::string>& GoogleName() const { return _googleName; }

    // A password or any linked sign-in (an empty but present name counts); the e-mail alone does not.
    bool HasRegistration() const;

private:
    std::optional<std::string> _email;
    bool _hasPassword = false;
    std::optional<std::string> _facebookName;
    std::optional<std::string> _snapchatName;
    std::optional<std::string> _appleName;
    std::optional<std::string> _googleName;
};

} // namespace Zenvar
