#pragma once

#include "platform/storage/KeyValueStore.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Zenvar::Storage
{

// Secrets (the session token, the device id) kept in the key-value store sealed with
// AES-256-GCM. The key is 32 random bytes in a file of mode 0600 beside the store,
// made on first use. The key name is bound to each sealed value as associated data,
// so a sealed value copied under another key does not open.
class ProtectedStore
{
public:
    explicit ProtectedStore(std::shared_ptr<KeyValueStore> store);

    // Over KeyValueStore::Default(), made on first use.
    static std::shared_ptr<ProtectedStore> Default();
    static void SetDefault(std::shared_ptr<ProtectedStore> store);
    static constexpr const char* KeyFileName = "secrets.key";

    // The secret under `key`. A plain text value (written before the key was kept
    // sealed) is read as the secret; a sealed value that does not open (other key
    // file, damaged bytes) reads as none and is logged by key name.
    std::optional<std::string> GetString(const std::string& key);

    // Seals and writes the value; the task completes when it is durable.
    Task<> SetString(const std::string& key, const std::string& value);
    Task<> DeleteKey(const std::string& key);

    const std::shared_ptr<KeyValueStore>& Store() const noexcept { return _store; }

private:
    const std::string& Key();

    std::shared_ptr<KeyValueStore> _store;
    std::mutex _keyMutex;
    std::string _key;
};

} // namespace Zenvar::Storage
