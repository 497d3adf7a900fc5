#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Dev
{

// One account of the local server. Passwords, PINs and session tokens are kept
// only as salted hashes.
struct Account
{
    std::string Id;
    std::string Username;
    // fbs.user.Privilege
    int Privilege = 2;
    std::string DeviceId;
    bool PinEnabled = false;
    bool ShowEnablePinWarning = true;
    bool HasPassword() const { return !PasswordHash.empty(); }

    std::string PasswordSalt;
    std::string PasswordHash;
    std::string PinSalt;
    std::string PinHash;
    std::vector<std::string> TokenHashes;
};

// The accounts, kept in one JSON file of the data folder. Every change is written
// through a temporary file and a rename, so a killed server never leaves a torn
// file behind. Safe from any thread.
class AccountStore
{
public:
    // Reads the file when it exists; an unreadable file is an error.
    explicit AccountStore(std::filesystem::path file);

    std::optional<Account> FindByName(const std::string& username) const;
    std::optional<Account> FindById(const std::string& id) const;
    std::optional<Account> FindByDevice(const std::string& userId, const std::string& deviceId) const;

    // A new account with a fresh id and device id; none when the name is taken.
    std::optional<Account> Create(const std::string& username, const std::optional<std::string>& password,
                                  int privilege = 2);
    // Creates the account or, when it exists, sets its password.
    Account Ensure(const std::string& username, const std::string& password, int privilege = 2);

    bool CheckPassword(const Account& account, const std::string& password) const;

    // A new session token for the account (the old ones stay valid).
    std::string IssueToken(const std::string& userId);
    bool CheckToken(const std::string& userId, const std::string& token) const;
    void RevokeTokens(const std::string& userId);

    void SetPin(const std::string& userId, const std::optional<std::string>& pin);
    bool CheckPin(const std::string& userId, const std::string& pin) const;

private:
    Account* Find(const std::string& id);
    const Account* Find(const std::string& id) const;
    void Save() const;

    std::filesystem::path _file;
    mutable std::mutex _mutex;
    std::vector<Account> _accounts;
};

// Salted PBKDF2-HMAC-SHA256 of a secret, as lower-case hex.
std::string HashSecret(const std::string& secret, const std::string& salt);
// `bytes` random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

} // namespace Zenvar::Dev
