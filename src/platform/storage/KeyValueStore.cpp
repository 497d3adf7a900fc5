/*
 * Keeps typed values in memory and persists them in an SQLite table. Opening loads every
 * well-formed row into a map, and from then on reads are answered from that map under a mutex. A
 * write changes the map at once and queues an operation; a single writer thread takes everything
 * queued, commits it in one transaction and then completes the tasks the callers hold. A caller
 * that needs its value on disk must therefore wait for the task. Closing refuses new writes but
 * lets the writer finish those already queued.
 */
#include "platform/storage/KeyValueStore.h"

#include "platform/engine/Debug.h"
#include "platform/storage/DataPaths.h"
#include "platform/storage/StorageException.h"
#include "platform/tasks/Tasks.h"

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace Zenvar::Storage
{

namespace
{

struct Entry
{
    // The kind decides which field counts: `integer` for Int, `real` for Float, `bytes` for String
    // and Sealed. The others keep their defaults.
    ValueKind kind = ValueKind::String;
    int64_t integer = 0;
    double real = 0;
    std::string bytes; // text, or the sealed bytes
};

// One queued request. `done` completes once the batch holding it has been committed or has failed.
struct WriteOp
{
    std::string key;
    std::optional<Entry> value; // none: delete the key
    bool flushOnly = false;
    TaskCompletionSource<> done;
};

std::string SqliteError(sqlite3* db, const std::string& what)
{
    // SQLite leaves the handle null when it could not even allocate one, so there is no connection
    // to ask for a message.
    return "KeyValueStore: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// One prepared statement, finalised with its owner.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql)
    {
        // On failure SQLite sets the statement to null, so nothing leaks although the destructor
        // does not run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
            throw StorageException(SqliteError(db, "cannot prepare a statement"));
    }
    Statement(Statement&& o) noexcept : _stmt(std::exchange(o._stmt, nullptr)) {}
    Statement& operator=(Statement&& o) noexcept
    {
        // The old statement moves into the temporary and is finalised when that dies. Finalising
        // null does nothing, so empty and moved-from objects need no check.
        std::swap(_stmt, o._stmt);
        return *this;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    sqlite3_stmt* Get() const { return _stmt; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        // The message is copied before its buffer, which SQLite allocated, is freed.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StorageException("KeyValueStore: " + message);
    }
}

std::mutex s_defaultMutex;
std::shared_ptr<KeyValueStore> s_default;

} // namespace

struct KeyValueStore::Impl
{
    std::filesystem::path path;
    sqlite3* db = nullptr;
    Statement upsert;
    Statement remove;

    // Guards `entries`, `queue` and `closed`. The connection and its statements are not covered:
    // the opening thread uses them first, and the writer takes over once it is started.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::unordered_map<std::string, Entry> entries;
    std::deque<std::shared_ptr<WriteOp>> queue;
    bool closed = false;
    std::thread writer;

    ~Impl()
    {
        // The statements belong to the connection, so they are finalised before it is closed.
        upsert = {};
        remove = {};
        if (db)
            sqlite3_close_v2(db);
    }

    void OpenDatabase()
    {
        // A bare file name has an empty parent path, which stands for the current directory.
        DataPaths::EnsureDirectory(path.parent_path().empty() ? std::filesystem::path(".")
                                                              : path.parent_path());
        // Made private before SQLite sees it, so that its log and index files are private too.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw StorageException("KeyValueStore: cannot open " + path.string());
        ::close(fd);

        // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use
        // it at the same time. A failed open can still leave a handle, which the destructor
        // closes.
        if (sqlite3_open_v2(path.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw StorageException(SqliteError(db, "cannot open " + path.string()));
        sqlite3_extended_result_codes(db, 1);
        // Waits up to five seconds for a lock held by another connection before reporting the
        // database as busy.
        sqlite3_busy_timeout(db, 5000);
        {
            Statement wal(db, "PRAGMA journal_mode=WAL");
            if (sqlite3_step(wal.Get()) != SQLITE_ROW)
                throw StorageException(SqliteError(db, "cannot read " + path.string()));
            auto mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.Get(), 0));
            if (!mode || std::string(mode) != "wal")
                throw StorageException("KeyValueStore: the write-ahead log is not available for " +
                                       path.string());
        }
        // In WAL mode FULL syncs the log at every commit: a commit that returned survives a crash.
        Exec(db, "PRAGMA synchronous=FULL");
        // The value column has no declared type, so SQLite stores each value in the type it was
        // bound with, and Load can check that type against the kind.
        Exec(db, "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "value) WITHOUT ROWID");
        // Preparing resolves table names, so the table has to exist by now.
        upsert = Statement(db, "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        remove = Statement(db, "DELETE FROM entries WHERE key = ?1");
        Load();
    }

    // Fills the map without taking the mutex, which works because the writer has not started and
    // no store has been handed out yet.
    void Load()
    {
        Statement select(db, "SELECT key, kind, value FROM entries");
        int rc;
        while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW)
        {
            auto* stmt = select.Get();
            auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // The length comes from SQLite rather than from a terminator, so a key containing a
            // zero byte stays whole.
            std::string key(keyText ? keyText : "", sqlite3_column_bytes(stmt, 0));
            Entry entry;
            int kind = sqlite3_column_int(stmt, 1);
            int type = sqlite3_column_type(stmt, 2);
            bool valid = true;
            switch (static_cast<ValueKind>(kind))
            {
            case ValueKind::Int:
                valid = type == SQLITE_INTEGER;
                entry.integer = sqlite3_column_int64(stmt, 2);
                break;
            case ValueKind::Float:
                valid = type == SQLITE_FLOAT || type == SQLITE_INTEGER;
                entry.real = sqlite3_column_double(stmt, 2);
                break;
            case ValueKind::String:
            case ValueKind::Sealed:
            {
                valid = type == SQLITE_TEXT || type == SQLITE_BLOB;
                auto data = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
                // SQLite returns a null pointer for a blob of length zero, hence the substitute.
                entry.bytes.assign(data ? data : "", sqlite3_column_bytes(stmt, 2));
                break;
            }
            default:
                valid = false;
            }
            if (!valid)
            {
                // The row stays in the table but the key reads as absent. A later write to the
                // same key replaces it.
                Engine::Debug::LogWarning("KeyValueStore: ignoring the malformed value of key " + key);
                continue;
            }
            entry.kind = static_cast<ValueKind>(kind);
            entries[std::move(key)] = std::move(entry);
        }
        // The loop also stops on errors, and only SQLITE_DONE means that all rows were seen.
        if (rc != SQLITE_DONE)
            throw StorageException(SqliteError(db, "cannot read " + path.string()));
    }

    // The caller must hold the mutex for as long as it uses the returned pointer. An entry of
    // another kind counts as missing, so GetInt on a string key yields the default.
    const Entry* Find(const std::string& key, ValueKind kind) const
    {
        auto it = entries.find(key);
        return it != entries.end() && it->second.kind == kind ? &it->second : nullptr;
    }

    Task<> Enqueue(std::string key, std::optional<Entry> value, bool flushOnly)
    {
        auto op = std::make_shared<WriteOp>();
        op->key = std::move(key);
        op->flushOnly = flushOnly;
        // Taken now because `op` is moved into the queue below and is null afterwards.
        auto task = op->done.GetTask();
        {
            std::lock_guard lock(mutex);
            if (closed)
                return Tasks::FromException(
                    std::make_exception_ptr(ObjectDisposedException("KeyValueStore")));
            // The map and the queue change under the same lock, so both see writes in the same
            // order. If two threads set one key, the value left in memory is also the one written
            // last.
            if (!flushOnly)
            {
                // Copied, since the value itself moves into the operation below.
                if (value)
                    entries[op->key] = *value;
                else
                    entries.erase(op->key);
            }
            op->value = std::move(value);
            queue.push_back(std::move(op));
        }
        wake.notify_one();
        return task;
    }

    void WriterLoop()
    {
        for (;;)
        {
            std::deque<std::shared_ptr<WriteOp>> batch;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !queue.empty() || closed; });
                // The wait ends with an empty queue only after closing, so operations queued
                // before the close are still committed before the thread leaves.
                if (queue.empty())
                    return;
                // Taking the whole queue lets the mutex go during the disk work, so readers and
                // new writes need not wait for a sync.
                batch.swap(queue);
            }
            std::exception_ptr failure;
            try
            {
                Commit(batch);
            }
            catch (...)
            {
                // The batch is one transaction, so its operations share one outcome. The loop then
                // carries on with the next batch.
                failure = std::current_exception();
                Engine::Debug::LogException(failure);
            }
            for (auto& op : batch)
            {
                if (failure)
                    op->done.TrySetException(failure);
                else
                    op->done.TrySetResult();
            }
        }
    }

    // All of a batch in one transaction: one sync of the log for any number of writes.
    void Commit(const std::deque<std::shared_ptr<WriteOp>>& batch)
    {
        bool any = false;
        for (auto& op : batch)
            any = any || !op->flushOnly;
        // Flushes alone need no transaction: earlier writes were handled in previous batches by
        // this same thread.
        if (!any)
            return;
        // IMMEDIATE takes the write lock at the start, so waiting for another connection happens
        // here and not halfway through the batch.
        Exec(db, "BEGIN IMMEDIATE");
        try
        {
            for (auto& op : batch)
            {
                if (op->flushOnly)
                    continue;
                sqlite3_stmt* stmt = op->value ? upsert.Get() : remove.Get();
                // SQLite rejects new bindings on a statement that is still running, so it is reset
                // first.
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
                // SQLITE_STATIC means SQLite makes no copy. The key and value bytes must stay
                // unchanged until the step is over, which holds because the batch owns them.
                sqlite3_bind_text(stmt, 1, op->key.data(), static_cast<int>(op->key.size()), SQLITE_STATIC);
                if (op->value)
                {
                    const Entry& e = *op->value;
                    sqlite3_bind_int(stmt, 2, static_cast<int>(e.kind));
                    switch (e.kind)
                    {
                    case ValueKind::Int:
                        sqlite3_bind_int64(stmt, 3, e.integer);
                        break;
                    case ValueKind::Float:
                        sqlite3_bind_double(stmt, 3, e.real);
                        break;
                    case ValueKind::String:
                        sqlite3_bind_text(stmt, 3, e.bytes.data(), static_cast<int>(e.bytes.size()),
                                          SQLITE_STATIC);
                        break;
                    case ValueKind::Sealed:
                        sqlite3_bind_blob(stmt, 3, e.bytes.data(), static_cast<int>(e.bytes.size()),
                                          SQLITE_STATIC);
                        break;
                    }
                }
                int rc = sqlite3_step(stmt);
                // Ends the run on success and failure alike, before the transaction is closed. The
                // connection's error message is still available for the exception below.
                sqlite3_reset(stmt);
                if (rc != SQLITE_DONE)
                    throw StorageException(SqliteError(db, "cannot write key " + op->key));
            }
            // Inside the try block, so a failed commit is rolled back as well.
            Exec(db, "COMMIT");
        }
        catch (...)
        {
            // The result is ignored so that the original error is the one rethrown. If the third
            // of three writes fails, the first two are undone too.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
};

KeyValueStore::KeyValueStore(OpenTag, std::unique_ptr<Impl> impl) : _impl(std::move(impl))
{
    // The thread gets the address of the Impl, which lives on the heap and does not move with the
    // pointer that owns it.
    _impl->writer = std::thread([impl = _impl.get()] { impl->WriterLoop(); });
}

KeyValueStore::~KeyValueStore()
{
    Close();
}

std::shared_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file)
{
    auto impl = std::make_unique<Impl>();
    impl->path = file;
    // If this throws, the Impl is destroyed and closes the connection; no writer thread exists
    // yet.
    impl->OpenDatabase();
    return std::make_shared<KeyValueStore>(OpenTag{}, std::move(impl));
}

// The path is taken by value so that the coroutine keeps its own copy after suspending.
Task<std::shared_ptr<KeyValueStore>> KeyValueStore::OpenAsync(std::filesystem::path file)
{
    co_await Tasks::ScheduleOnPool();
    co_return Open(file);
}

std::shared_ptr<KeyValueStore> KeyValueStore::Default()
{
    // Held while opening, so simultaneous first callers get the same store. If opening throws,
    // nothing is kept and the next call tries again.
    std::lock_guard lock(s_defaultMutex);
    if (!s_default)
        s_default = Open(DataPaths::DataDirectory() / DefaultFileName);
    return s_default;
}

void KeyValueStore::SetDefault(std::shared_ptr<KeyValueStore> store)
{
    std::lock_guard lock(s_defaultMutex);
    // Setting null makes the next Default() open the default file again.
    s_default = std::move(store);
}

const std::filesystem::path& KeyValueStore::Path() const noexcept
{
    return _impl->path;
}

bool KeyValueStore::HasKey(const std::string& key) const
{
    std::lock_guard lock(_impl->mutex);
    // True for a value of any kind, so a typed getter may still return its default.
    return _impl->entries.count(key) != 0;
}

std::optional<ValueKind> KeyValueStore::KindOf(const std::string& key) const
{
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->entries.find(key);
    if (it == _impl->entries.end())
        return std::nullopt;
    return it->second.kind;
}

int32_t KeyValueStore::GetInt(const std::string& key, int32_t defaultValue) const
{
    std::lock_guard lock(_impl->mutex);
    auto e = _impl->Find(key, ValueKind::Int);
    // The table can hold 64-bit integers. A value such as 3000000000 gives the default instead of
    // being cut down to 32 bits.
    if (!e || e->integer < std::numeric_limits<int32_t>::min() ||
        e->integer > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(e->integer);
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const
{
    std::lock_guard lock(_impl->mutex);
    auto e = _impl->Find(key, ValueKind::Float);
    // A double holds any float exactly, so a stored value comes back unchanged.
    return e ? static_cast<float>(e->real) : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard lock(_impl->mutex);
    auto e = _impl->Find(key, ValueKind::String);
    return e ? e->bytes : defaultValue;
}

std::optional<std::vector<uint8_t>> KeyValueStore::GetSealed(const std::string& key) const
{
    std::lock_guard lock(_impl->mutex);
    auto e = _impl->Find(key, ValueKind::Sealed);
    if (!e)
        return std::nullopt;
    return std::vector<uint8_t>(e->bytes.begin(), e->bytes.end());
}

Task<> KeyValueStore::SetInt(const std::string& key, int32_t value)
{
    Entry e;
    e.kind = ValueKind::Int;
    e.integer = value;
    return _impl->Enqueue(key, std::move(e), false);
}

Task<> KeyValueStore::SetFloat(const std::string& key, float value)
{
    Entry e;
    e.kind = ValueKind::Float;
    e.real = value;
    return _impl->Enqueue(key, std::move(e), false);
}

Task<> KeyValueStore::SetString(const std::string& key, const std::string& value)
{
    Entry e;
    e.kind = ValueKind::String;
    e.bytes = value;
    return _impl->Enqueue(key, std::move(e), false);
}

Task<> KeyValueStore::SetSealed(const std::string& key, std::vector<uint8_t> value)
{
    Entry e;
    e.kind = ValueKind::Sealed;
    e.bytes.assign(value.begin(), value.end());
    return _impl->Enqueue(key, std::move(e), false);
}

Task<> KeyValueStore::DeleteKey(const std::string& key)
{
    // Deleting a missing key still queues an operation and succeeds, as a DELETE that matches no
    // row is no error.
    return _impl->Enqueue(key, std::nullopt, false);
}

Task<> KeyValueStore::Flush()
{
    // Takes its place in the queue behind earlier writes, so its task completes only after those
    // have been handled.
    return _impl->Enqueue({}, std::nullopt, true);
}

void KeyValueStore::Close()
{
    {
        std::lock_guard lock(_impl->mutex);
        if (_impl->closed)
            return;
        // Set under the mutex so that the writer cannot miss it between testing its condition and
        // going to sleep. Later writes get a failed task, while reads still find the map.
        _impl->closed = true;
    }
    _impl->wake.notify_all();
    if (_impl->writer.joinable())
    {
        if (_impl->writer.get_id() == std::this_thread::get_id())
            _impl->writer.detach();
        else
            _impl->writer.join();
    }
}

} // namespace Zenvar::Storage
