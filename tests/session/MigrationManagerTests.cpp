/*
 * Tests how preferences kept by an earlier Android application are copied into Settings when a
 * manager module is bound, and when the old store gets marked as done. The fixture opens a
 * key-value store in a fresh temporary directory, makes it the default and binds Settings. A test
 * may then install a fake old store before RunManager builds and binds a manager. Results are read
 * back through the static Settings accessors, the fake's maps and the captured log lines.
 * Defaults, plugin and log handler are shared state set through static calls, so the destructor
 * takes them all back.
 */
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "core/CrashManager.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/AndroidMigration.h"
#include "session/MigrationFailedException.h"
#include "session/MigrationManager.h"
#include "session/Settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// The earlier application's preference file as the platform bridge shows it.
class FakePreferences final : public IPreferencesPlugin
{
public:
    // The name is only recorded and does not select any data, so a test has to look at opened to
    // know which file was asked for.
    void GetPreferences(const std::string& name) override { opened.push_back(name); }
    std::optional<std::string> GetString(const std::string& key) override
    {
        // Only text reads fail; flags and arrays can still be read, so the migrated mark stays
        // readable while the copying breaks.
        if (failOnRead)
            throw std::runtime_error("preferences are unreadable");
        auto it = strings.find(key);
        return it == strings.end() ? std::nullopt : std::optional(it->second);
    }
    bool GetBoolean(const std::string& key, bool defaultValue) override
    {
        auto it = bools.find(key);
        // A missing flag yields the caller's default, so what a test sees for an absent key is
        // decided by the code that asks.
        return it == bools.end() ? defaultValue : it->second;
    }
    std::optional<std::vector<std::string>> GetStringArray(const std::string& key) override
    {
        auto it = arrays.find(key);
        return it == arrays.end() ? std::nullopt : std::optional(it->second);
    }
    void SetBoolean(const std::string& key, bool value) override { bools[key] = value; }

    std::vector<std::string> opened;
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    std::map<std::string, std::vector<std::string>> arrays;
    bool failOnRead = false;
};

// Puts all three severities into one list in call order: tests can compare texts and their
// sequence, but not the level.
class CrashLog final : public ICrashReportHandler
{
public:
    void Log(const std::string& message) override { lines.push_back(message); }
    void LogWarning(const std::string& message) override { lines.push_back(message); }
    void LogError(const std::string& message) override { lines.push_back(message); }
    void SetMetaData(const std::string&, const std::string&) override {}
    void Dispose() override {}
    std::vector<std::string> lines;
};

class MigrationManagerTest : public ::testing::Test
{
protected:
    MigrationManagerTest()
    {
        // mkdtemp replaces the six trailing X characters in place, which is why the path is held
        // in a mutable string and read back afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "zenvar-migration-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        _dir = pattern;
        _store = Storage::KeyValueStore::Open(_dir / "prefs.db");
        // Both defaults are in place before Settings is created and bound, and the protected store
        // works on top of the same file.
        Storage::KeyValueStore::SetDefault(_store);
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(_store));
        CrashManager::AddHandler(_crashLog);
        _settings = std::make_unique<Settings>();
        // Bind returns an empty pointer on success, so EXPECT_FALSE means the load did not fail. A
        // fatal ASSERT cannot be used in a constructor because it returns from the function.
        EXPECT_FALSE(Bind(*_settings));
    }
    ~MigrationManagerTest() override
    {
        // Stays null in a test that never calls RunManager.
        if (_manager)
            _manager->Unbind();
        _settings->Unbind();
        AndroidMigration::SetPluginInstance(nullptr);
        CrashManager::RemoveHandler(_crashLog);
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::SetDefault(nullptr);
        // Closed only after it is no longer the default, and before its directory is deleted.
        _store->Close();
        std::filesystem::remove_all(_dir);
    }

    // Binds a module and returns its load failure, if any.
    template <class M> std::exception_ptr Bind(M& module)
    {
        // The coroutine writes to these locals by reference, so the engine is stepped until done
        // is set before the method returns.
        bool done = false;
        std::exception_ptr failure;
        Async::Run(
            [&](AsyncContext ctx) -> Task<>
            {
                try
                {
                    co_await module.BindAsync(ctx);
                }
                catch (...)
                {
                    // Keeps the exception for the caller; done is set after success and failure
                    // alike, so a failed load also ends the stepping.
                    failure = std::current_exception();
                }
                done = true;
            });
        EXPECT_TRUE(_harness.StepUntil([&] { return done; }));
        return failure;
    }

    std::exception_ptr RunManager()
    {
        // Destroys any manager from an earlier run, so a test that starts twice unbinds the first
        // one itself beforehand.
        _manager = std::make_unique<MigrationManager>();
        return Bind(*_manager);
    }

    std::shared_ptr<FakePreferences> InstallOldStore()
    {
        // The test and the plugin slot share this object, so maps filled after the installation
        // are still seen by the migration.
        auto old = std::make_shared<FakePreferences>();
        AndroidMigration::SetPluginInstance(old);
        return old;
    }

    // Members are destroyed in reverse order, so the harness outlives the settings and the manager
    // declared below it.
    EngineHarness _harness;
    std::filesystem::path _dir;
    std::shared_ptr<Storage::KeyValueStore> _store;
    std::shared_ptr<CrashLog> _crashLog = std::make_shared<CrashLog>();
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<MigrationManager> _manager;
};

TEST_F(MigrationManagerTest, TheDesktopHasNothingToMigrate)
{
    EXPECT_FALSE(RunManager());
    EXPECT_EQ(_manager->MigrationCount(), 0u);
    EXPECT_TRUE(_crashLog->lines.empty());
}

TEST_F(MigrationManagerTest, CopiesTheOldPreferencesOnceAndMarksThemMigrated)
{
    auto old = InstallOldStore();
    // The old keys do not match the new names one to one: launched_before, for instance, ends up
    // as FirstRunReported.
    old->strings = {
        {"session_token", "tok-1"}, {"user_id", "u-9"}, {"login", "mira"}, {"ZenvarDeviceId", "dev-3"}};
    old->bools = {{"launched_before", true}, {"music_muted", true}, {"sound_effects_muted", true}};
    old->arrays = {{"content_languages", {"de", "fr"}}};

    ASSERT_FALSE(RunManager());
    EXPECT_EQ(old->opened, std::vector<std::string>{"ZenvarPrefs"});
    EXPECT_EQ(Settings::LoginSessionToken(), "tok-1");
    EXPECT_EQ(Settings::LoginUserId(), "u-9");
    EXPECT_EQ(Settings::LoginUsername(), "mira");
    EXPECT_EQ(Settings::DeviceId(), "dev-3");
    EXPECT_TRUE(Settings::FirstRunReported());
    EXPECT_TRUE(Settings::IsMusicMuted());
    EXPECT_TRUE(Settings::AreSoundEffectsMuted());
    EXPECT_EQ(Settings::ContentLanguages(), (std::vector<std::string>{"de", "fr"}));
    EXPECT_TRUE(old->bools.at("preferences_migrated"));
    EXPECT_EQ(_crashLog->lines, (std::vector<std::string>{"MigrationManager: 1 migration(s) available",
                                                          "MigrationManager: running AndroidMigration",
                                                          "MigrationManager: migration completed"}));
    // The count drops from the one migration logged as available to zero once it has completed.
    EXPECT_EQ(_manager->MigrationCount(), 0u);

    // The next start finds the old store marked: nothing runs, nothing is logged.
    _manager->Unbind();
    _crashLog->lines.clear();
    // Differs from the old store's tok-1, so a second copy would overwrite it and be noticed.
    Settings::SetLoginSessionToken("newer");
    ASSERT_FALSE(RunManager());
    EXPECT_TRUE(_crashLog->lines.empty());
    EXPECT_EQ(Settings::LoginSessionToken(), "newer");
}

TEST_F(MigrationManagerTest, AbsentTextsLeaveTheSettingsAndAbsentFlagsWriteFalse)
{
    // Every setting starts with a value unlike its default outcome: a kept text proves nothing was
    // written, and a flag turned from true to false proves something was.
    Settings::SetLoginSessionToken("kept-token");
    Settings::SetContentLanguages({"en"});
    Settings::SetIsMusicMuted(true);
    Settings::SetFirstRunReported(true);
    auto old = InstallOldStore();

    ASSERT_FALSE(RunManager());
    EXPECT_EQ(Settings::LoginSessionToken(), "kept-token");
    EXPECT_EQ(Settings::ContentLanguages(), std::vector<std::string>{"en"});
    EXPECT_FALSE(Settings::IsMusicMuted());
    EXPECT_EQ(Settings::MusicVolume(), 1.0f);
    EXPECT_FALSE(Settings::FirstRunReported());
    EXPECT_TRUE(old->bools.at("preferences_migrated"));
}

TEST_F(MigrationManagerTest, AFailedMigrationFailsTheLoadAndStaysDue)
{
    auto old = InstallOldStore();
    old->failOnRead = true;

    auto failure = RunManager();
    ASSERT_TRUE(failure);
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const MigrationFailedException& e)
    {
        EXPECT_STREQ(e.what(), "preferences are unreadable");
        ASSERT_TRUE(e.InnerException());
        // The original exception travels inside the new one with its type intact, not just its
        // text.
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), std::runtime_error);
    }
    catch (...)
    {
        FAIL() << "not a MigrationFailedException";
    }
    EXPECT_EQ(_crashLog->lines.back(), "MigrationManager: migration failed");
    // The mark is absent, not false: it is written only after a successful copy, which keeps the
    // migration due.
    EXPECT_EQ(old->bools.count("preferences_migrated"), 0u);
    EXPECT_EQ(_manager->MigrationCount(), 1u);

    // Due again at the next start, and it succeeds once the old store reads.
    _manager->Unbind();
    old->failOnRead = false;
    ASSERT_FALSE(RunManager());
    EXPECT_TRUE(old->bools.at("preferences_migrated"));
}

} // namespace
