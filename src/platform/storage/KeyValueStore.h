#pragma once

#include "platform/tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Storage
{

// The kind of value a key holds. A read of another kind returns the reader's default.
enum class ValueKind
{
    Int = 1,
    Float = 2,
    String = 3,
    // Opaque bytes written by the protected storage; never read as text.
    Sealed = 4,
};

// The per-install map from text keys to an integer, a float, a text or sealed bytes,
// kept in one SQLite table (write-ahead log, full sync).
//
// Reads come from memory (the whole table is loaded when the store opens), so they
// never wait for the disk and can be made from the main thread. Writes change memory
// at once and are committed in order by the store's own writer thread; the task a
// write returns completes when the value is durable on disk (or faults with a
// StorageException when it could not be made so). A commit is one transaction: a
// crash leaves every key either at its old or at its new value.
class KeyValueStore
{
public:
    // Opens (creating when missing) the store in `file`; its directory is created too.
    static std::shared_ptr<KeyValueStore> Open(const std::filesystem::path& file);
    // The same, with the disk work on a pool thread.
    static Task<std::shared_ptr<KeyValueStore>> OpenAsync(std::filesystem::path file);

    // The store of this install: `DataPaths::DataDirectory()/prefs.db`, opened on first use
    // unless one was installed with SetDefault.
    static std::shared_ptr<KeyValueStore> Default();
    // Installs the store Default returns (null: the next Default opens the usual file).
    static void SetDefault(std::shared_ptr<KeyValueStore> store);
    static constexpr const char* DefaultFileName = "prefs.db";

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::filesystem::path& Path() const noexcept;

    bool HasKey(const std::string& key) const;
    std::optional<ValueKind> KindOf(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    std::optional<std::vector<uint8_t>> GetSealed(const std::string& key) const;

    Task<> SetInt(const std::string& key, int32_t value);
    Task<> SetFloat(const std::string& key, float value);
    Task<> SetString(const std::string& key, const std::string& value);
    Task<> SetSealed(const std::string& key, std::vector<uint8_t> value);
    Task<> DeleteKey(const std::string& key);

    // Completes when every write made before it is durable.
    Task<> Flush();

    // Blocks until every earlier write is committed, then stops the writer; later
    // writes fail with ObjectDisposedException. Also run by the destructor.
    void Close();

    struct Impl;
    struct OpenTag
    {
    };
    KeyValueStore(OpenTag, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace Zenvar::Storage
