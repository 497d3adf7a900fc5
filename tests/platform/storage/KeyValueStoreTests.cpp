/*
 * Checks KeyValueStore against a real database file in a fresh temporary directory, and checks how
 * the data directory is chosen. The tests write through a store, wait on the returned tasks or on
 * Flush where durability matters, then reopen the same file so that reads must come from what
 * reached the disk. The fixture keeps the current store in _store, and Reopen closes it before
 * opening the next. The last test needs no fixture: it drives one store from several threads and
 * counts on a second open to see their writes.
 */
#include "TempDirectory.h"

#include "platform/base/Exceptions.h"
#include "platform/storage/DataPaths.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/StorageException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <thread>

using namespace Zenvar;
using namespace Zenvar::Storage;

namespace
{

class KeyValueStoreTest : public ::testing::Test
{
protected:
    // The "data" folder does not exist in a fresh directory, so each test that opens the store
    // here first also relies on Open creating the parent.
    std::filesystem::path File() const { return _dir.Path() / "data" / "prefs.db"; }
    std::shared_ptr<KeyValueStore> Reopen()
    {
        // A test may have closed the store itself before calling this, so Close has to tolerate a
        // second call.
        if (_store)
            _store->Close();
        _store = KeyValueStore::Open(File());
        return _store;
    }

    // Declared before _store so that it is destroyed after it: the store lets go of its file
    // before the directory is removed.
    TempDirectory _dir;
    std::shared_ptr<KeyValueStore> _store;
};

TEST_F(KeyValueStoreTest, ValuesOfEveryKindSurviveReopening)
{
    auto store = Reopen();
    store->SetInt("Zenvar.FirstRun", 1);
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // literal before the minus sign applies.
    store->SetInt("negative", -2147483647 - 1);
    store->SetFloat("Zenvar.Audio.MusicVolume", 0.3f);
    store->SetString("Zenvar.Language", "de");
    store->SetString("empty", "");
    store->SetSealed("sealed", {0, 1, 2, 255});
    store->Flush().Result();

    store = Reopen();
    EXPECT_EQ(store->GetInt("Zenvar.FirstRun"), 1);
    EXPECT_EQ(store->GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("Zenvar.Audio.MusicVolume"), 0.3f);
    EXPECT_EQ(store->GetString("Zenvar.Language"), "de");
    // An empty string is a stored value, not a missing key: HasKey is true and the default "x"
    // must not be returned.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_EQ(store->GetSealed("sealed"), (std::vector<uint8_t>{0, 1, 2, 255}));
}

TEST_F(KeyValueStoreTest, MissingKeysAndOtherKindsReadAsTheDefault)
{
    auto store = Reopen();
    store->SetString("text", "7");
    store->SetInt("number", 7);
    EXPECT_EQ(store->GetInt("missing", 5), 5);
    EXPECT_EQ(store->GetFloat("missing", 1.0f), 1.0f);
    EXPECT_EQ(store->GetString("missing", "d"), "d");
    // Kinds are never converted on reading: the text "7" is no int, and the int 7 is neither text
    // nor float, so each read falls back to its default.
    EXPECT_EQ(store->GetInt("text", 5), 5);
    EXPECT_EQ(store->GetString("number", "d"), "d");
    EXPECT_EQ(store->GetFloat("number", 2.0f), 2.0f);
    EXPECT_FALSE(store->GetSealed("text"));
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_F(KeyValueStoreTest, OverwriteAndDeleteAreDurable)
{
    auto store = Reopen();
    store->SetString("k", "first");
    // Overwriting replaces the kind along with the value, so after the reopen "k" must be an Int
    // with no trace of the text.
    store->SetInt("k", 2);
    store->SetString("gone", "x");
    store->DeleteKey("gone").Result();
    EXPECT_EQ(store->GetInt("k"), 2);
    EXPECT_FALSE(store->HasKey("gone"));

    store = Reopen();
    EXPECT_EQ(store->KindOf("k"), ValueKind::Int);
    EXPECT_EQ(store->GetInt("k"), 2);
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST_F(KeyValueStoreTest, KeysAndValuesAreDataNotStatements)
{
    // Each text serves as both key and value. The explicit length 10 keeps the part after the
    // embedded NUL, which a plain C string would cut to "nul"; the others cover quoting,
    // multi-byte UTF-8 and a long value.
    const std::string hostile[] = {
        "x'); DROP TABLE entries; --",  "quote \" and ' and ; and %",
        std::string("nul\0inside", 10), "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80",
        std::string(100000, 'v'),
    };
    auto store = Reopen();
    for (const auto& text : hostile)
        store->SetString(text, text);
    store->Flush().Result();
    store = Reopen();
    for (const auto& text : hostile)
        EXPECT_EQ(store->GetString(text), text);
}

TEST_F(KeyValueStoreTest, TheFileIsAWriteAheadLoggedDatabasePrivateToTheUser)
{
    // The store stays open in _store during the checks below. SQLite normally deletes the -wal
    // file when the last connection closes, so closing first would make the final check fail.
    Reopen()->SetString("k", "v").Result();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(File().string() + "-wal"));
}

TEST_F(KeyValueStoreTest, WritesAfterCloseFail)
{
    auto store = Reopen();
    store->Close();
    // A write to a closed store does not throw at the call. The error travels in the returned task
    // and surfaces at Result.
    auto task = store->SetInt("k", 1);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), ObjectDisposedException);
    EXPECT_FALSE(store->HasKey("k"));
}

TEST_F(KeyValueStoreTest, AFileThatIsNotAStoreIsRefusedAndLeftAlone)
{
    std::filesystem::create_directories(File().parent_path());
    {
        std::ofstream out(File(), std::ios::binary);
        out << std::string(4096, 'g');
    }
    EXPECT_THROW(KeyValueStore::Open(File()), StorageException);
    EXPECT_EQ(std::filesystem::file_size(File()), 4096u);
}

TEST_F(KeyValueStoreTest, RowsWrittenByAnotherToolWithWrongTypesAreSkipped)
{
    Reopen()->SetString("good", "kept").Result();
    // Closed first so that the rows are added by a separate connection and the next Open has to
    // load them from the file.
    _store->Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES('bad', 1, 'not a number'), ('odd', 99, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto store = Reopen();
    EXPECT_EQ(store->GetString("good"), "kept");
    EXPECT_FALSE(store->HasKey("bad"));
    EXPECT_FALSE(store->HasKey("odd"));
}

TEST(DataPathsTest, TheDataDirectoryFollowsXdgDataHome)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. Afterwards savedXdg is
    // only tested for null, to tell an unset variable from an empty one.
    std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_DATA_HOME", "/var/tmp/xdg-test", 1);
    EXPECT_EQ(DataPaths::DataDirectory(), std::filesystem::path("/var/tmp/xdg-test/zenvar"));
    // A relative value is to be ignored.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(DataPaths::DataDirectory(), std::filesystem::path(std::getenv("HOME")) / ".local/share/zenvar");
    if (savedXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(ConcurrencyKeyValueStore, WritersOnManyThreadsAllLand)
{
    TempDirectory dir;
    auto file = dir.Path() / "prefs.db";
    constexpr int Threads = 8;
    constexpr int PerThread = 200;
    {
        auto store = KeyValueStore::Open(file);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    std::vector<Task<>> writes;
                    for (int i = 0; i < PerThread; ++i)
                    {
                        auto key = "t" + std::to_string(t) + "." + std::to_string(i);
                        // Values stay distinct across threads because i is below 1000: thread 3 at
                        // step 7 writes 3007 under "t3.7".
                        writes.push_back(store->SetInt(key, t * 1000 + i));
                        // The write has not been waited for yet, so a thread must see its own
                        // value before it is durable.
                        EXPECT_EQ(store->GetInt(key, -1), t * 1000 + i);
                    }
                    // Waiting here, before the join and the end of the scope, means all 1600
                    // writes are reported done before the file is opened again.
                    for (auto& w : writes)
                        w.Result();
                });
        for (auto& th : threads)
            th.join();
    }
    auto store = KeyValueStore::Open(file);
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < PerThread; ++i)
            ASSERT_EQ(store->GetInt("t" + std::to_string(t) + "." + std::to_string(i), -1), t * 1000 + i);
}

} // namespace
