/*
 * Keeps the accounts in memory as a list and writes the whole list to one JSON file after a
 * change. The methods that touch the list take _mutex, find the account by a linear search, change
 * it and call Save before the lock is released, so the file follows the order of the changes.
 * Lookups hand out copies, which stay valid once the lock is gone. Passwords, PINs and tokens are
 * hashed before they are stored; a check hashes the offered value again and compares the two hex
 * strings.
 */
#include "AccountStore.h"

#include "core/Hex.h"
#include "core/ObjectId.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace Zenvar::Dev
{

namespace
{

// CRYPTO_memcmp takes the same time wherever the first difference is. It reads a.size() bytes from
// both buffers, so the sizes have to be compared first. Two empty strings count as equal, so
// callers rule out unset values themselves.
bool SameSecret(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

nlohmann::json ToJson(const Account& account)
{
    return {{"id", account.Id},
            {"username", account.Username},
            {"privilege", account.Privilege},
            {"deviceId", account.DeviceId},
            {"pinEnabled", account.PinEnabled},
            {"showEnablePinWarning", account.ShowEnablePinWarning},
            {"passwordSalt", account.PasswordSalt},
            {"passwordHash", account.PasswordHash},
            {"pinSalt", account.PinSalt},
            {"pinHash", account.PinHash},
            {"tokenHashes", account.TokenHashes}};
}

// The keys must match those in ToJson. Only id and username are required, and at() throws without
// them; the other fields fall back to defaults, so a file that lacks them still loads.
Account FromJson(const nlohmann::json& json)
{
    Account account;
    account.Id = json.at("id").get<std::string>();
    account.Username = json.at("username").get<std::string>();
    account.Privilege = json.value("privilege", 2);
    account.DeviceId = json.value("deviceId", "");
    account.PinEnabled = json.value("pinEnabled", false);
    account.ShowEnablePinWarning = json.value("showEnablePinWarning", true);
    account.PasswordSalt = json.value("passwordSalt", "");
    account.PasswordHash = json.value("passwordHash", "");
    account.PinSalt = json.value("pinSalt", "");
    account.PinHash = json.value("pinHash", "");
    account.TokenHashes = json.value("tokenHashes", std::vector<std::string>{});
    return account;
}

// Tokens are long random values: one round of the hash is enough to keep them
// out of the file in a usable form.
std::string HashToken(const std::string& token)
{
    // The digest has no salt, so CheckToken can hash an offered token once and compare the result
    // with the stored entries.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(token.data(), token.size(), digest, &size, EVP_sha256(), nullptr);
    return Hex::Encode(std::span<const uint8_t>(digest, size));
}

} // namespace

std::string RandomHex(size_t bytes)
{
    std::vector<unsigned char> data(bytes);
    // Throwing here keeps a predictable salt, id or token from being handed out. 16 bytes give 32
    // hex digits, 24 bytes give 48.
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1)
        throw std::runtime_error("no random bytes");
    return Hex::Encode(std::span<const uint8_t>(data.data(), data.size()));
}

std::string HashSecret(const std::string& secret, const std::string& salt)
{
    unsigned char key[32];
    // The salt goes in as the characters of its hex text, not as decoded bytes. The round count
    // and key length are not stored beside the hash, so changing either makes existing password
    // and PIN hashes stop matching.
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          10000, EVP_sha256(), sizeof key, key) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return Hex::Encode(std::span<const uint8_t>(key, sizeof key));
}

AccountStore::AccountStore(std::filesystem::path file) : _file(std::move(file))
{
    // On a first run there is no file yet and the store starts empty. Broken JSON or a missing
    // accounts key throws out of the constructor.
    std::ifstream in(_file);
    if (!in)
        return;
    const auto json = nlohmann::json::parse(in);
    for (const auto& entry : json.at("accounts"))
        _accounts.push_back(FromJson(entry));
}

// The caller must hold _mutex. Save does not take it, because a std::mutex must not be locked
// twice by one thread.
void AccountStore::Save() const
{
    nlohmann::json json;
    // Makes an empty store write an empty array; without it the key would be absent and the
    // constructor's at() would throw on the next start.
    json["accounts"] = nlohmann::json::array();
    for (const auto& account : _accounts)
        json["accounts"].push_back(ToJson(account));
    if (_file.has_parent_path())
        std::filesystem::create_directories(_file.parent_path());
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // can replace the old file in one step.
    const auto temporary = _file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump(2);
        // Buffered data may fail only when it is written out, so the flush has to come before the
        // check.
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + temporary);
    }
    std::filesystem::rename(temporary, _file);
}

// Does not lock; the caller holds _mutex. The pointer leads into the vector and is good only until
// Create appends an account.
Account* AccountStore::Find(const std::string& id)
{
    auto it = std::find_if(_accounts.begin(), _accounts.end(), [&](const Account& a) { return a.Id == id; });
    return it == _accounts.end() ? nullptr : &*it;
}

const Account* AccountStore::Find(const std::string& id) const
{
    return const_cast<AccountStore*>(this)->Find(id);
}

std::optional<Account> AccountStore::FindByName(const std::string& username) const
{
    std::lock_guard lock(_mutex);
    for (const auto& account : _accounts)
    {
        if (account.Username == username)
            return account;
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::FindById(const std::string& id) const
{
    std::lock_guard lock(_mutex);
    if (const auto* account = Find(id))
        return *account;
    return std::nullopt;
}

std::optional<Account> AccountStore::FindByDevice(const std::string& userId,
                                                  const std::string& deviceId) const
{
    std::lock_guard lock(_mutex);
    const auto* account = Find(userId);
    // An account loaded without a device id would otherwise match an empty argument.
    if (!account || account->DeviceId.empty() || !SameSecret(account->DeviceId, deviceId))
        return std::nullopt;
    return *account;
}

std::optional<Account> AccountStore::Create(const std::string& username,
                                            const std::optional<std::string>& password, int privilege)
{
    // The name check and the insertion share one lock, so two threads cannot both create the same
    // name.
    std::lock_guard lock(_mutex);
    for (const auto& account : _accounts)
    {
        if (account.Username == username)
            return std::nullopt;
    }
    Account account;
    account.Id = ObjectId::GenerateNewId().ToString();
    account.Username = username;
    account.Privilege = privilege;
    account.DeviceId = RandomHex(16);
    // Without a password the salt and hash stay empty, HasPassword is false and CheckPassword
    // refuses whatever is offered.
    if (password)
    {
        account.PasswordSalt = RandomHex(16);
        account.PasswordHash = HashSecret(*password, account.PasswordSalt);
    }
    _accounts.push_back(account);
    Save();
    return account;
}

Account AccountStore::Ensure(const std::string& username, const std::string& password, int privilege)
{
    // Create takes the lock itself, so it has to run before the lock below.
    if (auto created = Create(username, password, privilege))
        return *created;
    std::lock_guard lock(_mutex);
    // Create failed because the name exists, and accounts are not removed anywhere in the store,
    // so the search finds it. Adding a removal would call for a check here.
    auto it = std::find_if(_accounts.begin(), _accounts.end(),
                           [&](const Account& a) { return a.Username == username; });
    it->PasswordSalt = RandomHex(16);
    it->PasswordHash = HashSecret(password, it->PasswordSalt);
    it->Privilege = privilege;
    Save();
    return *it;
}

// Works on the caller's copy and needs no lock; a copy taken before Ensure still carries the old
// hash.
bool AccountStore::CheckPassword(const Account& account, const std::string& password) const
{
    return account.HasPassword() &&
           SameSecret(HashSecret(password, account.PasswordSalt), account.PasswordHash);
}

std::string AccountStore::IssueToken(const std::string& userId)
{
    std::lock_guard lock(_mutex);
    auto* account = Find(userId);
    if (!account)
        throw std::invalid_argument("no such account");
    // The plain token exists only in the return value, as the store keeps its hash. The list grows
    // until RevokeTokens clears it.
    auto token = RandomHex(24);
    account->TokenHashes.push_back(HashToken(token));
    Save();
    return token;
}

bool AccountStore::CheckToken(const std::string& userId, const std::string& token) const
{
    std::lock_guard lock(_mutex);
    const auto* account = Find(userId);
    if (!account || token.empty())
        return false;
    const auto hash = HashToken(token);
    return std::any_of(account->TokenHashes.begin(), account->TokenHashes.end(),
                       [&](const std::string& known) { return SameSecret(known, hash); });
}

void AccountStore::RevokeTokens(const std::string& userId)
{
    std::lock_guard lock(_mutex);
    if (auto* account = Find(userId))
    {
        account->TokenHashes.clear();
        Save();
    }
}

void AccountStore::SetPin(const std::string& userId, const std::optional<std::string>& pin)
{
    std::lock_guard lock(_mutex);
    auto* account = Find(userId);
    if (!account)
        return;
    account->PinEnabled = pin.has_value();
    account->ShowEnablePinWarning = !pin.has_value();
    // The salt must be set before the next line, which hashes with it. Without a PIN both become
    // empty.
    account->PinSalt = pin ? RandomHex(16) : std::string();
    account->PinHash = pin ? HashSecret(*pin, account->PinSalt) : std::string();
    Save();
}

bool AccountStore::CheckPin(const std::string& userId, const std::string& pin) const
{
    std::lock_guard lock(_mutex);
    const auto* account = Find(userId);
    return account && account->PinEnabled && SameSecret(HashSecret(pin, account->PinSalt), account->PinHash);
}

} // namespace Zenvar::Dev
