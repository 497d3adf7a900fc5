/*
 * Checks that ProtectedStore keeps secrets sealed inside an ordinary KeyValueStore, using a key
 * held in a separate file beside the database. The fixture builds both over one temporary
 * directory and collects log lines, so a test can look at a secret through ProtectedStore, at the
 * raw entry through _store, and at what was logged. Restart replaces both objects, which forces
 * the key and the values to be read from disk again. Tests that tamper with the key file or the
 * sealed bytes do so between those steps.
 */
#include "TempDirectory.h"

#include "platform/engine/Debug.h"
#include "platform/storage/ProtectedStore.h"
#include "platform/storage/StorageException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace Zenvar;
using namespace Zenvar::Storage;

namespace
{

class ProtectedStoreTest : public ::testing::Test
{
protected:
    ProtectedStoreTest()
    {
        _store = KeyValueStore::Open(_dir.Path() / "prefs.db");
        _secrets = std::make_shared<ProtectedStore>(_store);
        // Kept as a member because the same handler has to be passed to RemoveHandler in the
        // destructor. It captures this, so it must be unregistered before the log and its mutex
        // are destroyed.
        _handler = Engine::Debug::Handler(
            [this](Engine::LogType, const std::string& line)
            {
                // Guards _log in case a line is logged from a thread other than the test's own.
                std::lock_guard lock(_logMutex);
                _log.push_back(line);
            });
        Engine::Debug::AddHandler(_handler);
    }
    ~ProtectedStoreTest() override { Engine::Debug::RemoveHandler(_handler); }

    void Restart()
    {
        // The old store is closed before the same file is opened again, and a new ProtectedStore
        // is needed because the old one still refers to the closed store.
        _store->Close();
        _store = KeyValueStore::Open(_dir.Path() / "prefs.db");
        _secrets = std::make_shared<ProtectedStore>(_store);
    }
    std::filesystem::path KeyFile() const { return _dir.Path() / ProtectedStore::KeyFileName; }
    bool Logged(const std::string& part)
    {
        std::lock_guard lock(_logMutex);
        for (auto& l : _log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempDirectory _dir;
    std::shared_ptr<KeyValueStore> _store;
    std::shared_ptr<ProtectedStore> _secrets;
    Engine::Debug::Handler _handler;
    std::mutex _logMutex;
    std::vector<std::string> _log;
};

TEST_F(ProtectedStoreTest, SecretsAreSealedAtRestAndOpenAfterARestart)
{
    const std::string token = "tok-3f9a2c1e-secret";
    _secrets->SetString("Zenvar.Production.Login.SessionToken", token).Result();

    EXPECT_EQ(_store->KindOf("Zenvar.Production.Login.SessionToken"), ValueKind::Sealed);
    // Reading a sealed entry as text gives the default, so plain readers of the store never see
    // the sealed bytes.
    EXPECT_EQ(_store->GetString("Zenvar.Production.Login.SessionToken"), "");
    Restart();
    EXPECT_EQ(_secrets->GetString("Zenvar.Production.Login.SessionToken"), token);

    // Neither the database nor its log holds the text.
    for (auto suffix : {"", "-wal"})
    {
        std::ifstream in(_dir.Path().string() + "/prefs.db" + suffix, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(token), std::string::npos) << suffix;
    }
}

TEST_F(ProtectedStoreTest, TheKeyFileIsPrivateAndKeptAcrossRestarts)
{
    _secrets->SetString("Zenvar.DeviceId", "device-1").Result();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The key file holds exactly 32 bytes. Its content is compared after the restart, since a
    // regenerated key would leave earlier secrets unreadable.
    EXPECT_EQ(st.st_size, 32);
    std::ifstream first(KeyFile(), std::ios::binary);
    std::string before((std::istreambuf_iterator<char>(first)), {});

    Restart();
    EXPECT_EQ(_secrets->GetString("Zenvar.DeviceId"), "device-1");
    std::ifstream second(KeyFile(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), before);
}

TEST_F(ProtectedStoreTest, APlainTextValueIsReadAsTheSecret)
{
    // Written straight to the underlying store, without sealing. ProtectedStore must return such a
    // String entry as it is, while a key that is absent altogether gives no value.
    _store->SetString("Zenvar.DeviceId", "legacy-plain").Result();
    EXPECT_EQ(_secrets->GetString("Zenvar.DeviceId"), "legacy-plain");
    EXPECT_FALSE(_secrets->GetString("missing"));
}

TEST_F(ProtectedStoreTest, SealedValuesThatDoNotOpenReadAsNoneAndAreLogged)
{
    _secrets->SetString("a", "secret-a").Result();
    auto sealed = *_store->GetSealed("a");

    struct Case
    {
        // Names the case in failure messages. Each case also has its own key, so a log line left
        // by an earlier case cannot satisfy the check of a later one.
        const char* name;
        std::string key;
        std::vector<uint8_t> bytes;
    };
    auto flipped = sealed;
    // Changes a single bit in the middle of the sealed bytes, which is enough for the value to be
    // rejected rather than opened as altered text.
    flipped[flipped.size() / 2] ^= 1;
    auto wrongVersion = sealed;
    wrongVersion[0] = 9;
    Case cases[] = {
        {"moved under another key", "b", sealed},
        {"one bit changed", "c", flipped},
        {"truncated", "d", std::vector<uint8_t>(sealed.begin(), sealed.begin() + 10)},
        {"unknown format", "e", wrongVersion},
    };
    for (auto& c : cases)
    {
        _store->SetSealed(c.key, c.bytes).Result();
        EXPECT_FALSE(_secrets->GetString(c.key)) << c.name;
        EXPECT_TRUE(Logged("sealed value of " + c.key)) << c.name;
    }
    // The log may name the key of a value that failed to open but must not contain the secret.
    EXPECT_FALSE(Logged("secret-a"));
}

TEST_F(ProtectedStoreTest, AnotherKeyFileOpensNothingOfTheOld)
{
    _secrets->SetString("a", "secret-a").Result();
    // Removing the file is not enough while the running ProtectedStore may still hold the key,
    // hence the restart. The old value then reads as none instead of throwing, and the same entry
    // can be sealed again under the new key.
    std::filesystem::remove(KeyFile());
    Restart();
    EXPECT_FALSE(_secrets->GetString("a"));
    _secrets->SetString("a", "secret-b").Result();
    EXPECT_EQ(_secrets->GetString("a"), "secret-b");
}

TEST_F(ProtectedStoreTest, AKeyFileOfTheWrongSizeIsRefused)
{
    {
        std::ofstream out(KeyFile(), std::ios::binary);
        out << "short";
    }
    ::chmod(KeyFile().c_str(), 0600);
    // The fixture built ProtectedStore before this file was written, so the key is read on first
    // use, not in the constructor. The error is thrown by the call itself, not through the task.
    EXPECT_THROW(_secrets->SetString("a", "x"), StorageException);
}

TEST_F(ProtectedStoreTest, AWidenedKeyFileModeIsTakenBack)
{
    _secrets->SetString("a", "secret-a").Result();
    ::chmod(KeyFile().c_str(), 0644);
    Restart();
    // Reading the secret makes the new ProtectedStore load the key file, and that load is what
    // narrows the mode back to 0600.
    EXPECT_EQ(_secrets->GetString("a"), "secret-a");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
