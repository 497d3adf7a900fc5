/*
 * Checks what Settings writes to the key-value store and what it reads back, including defaults,
 * damaged values and values kept over a reopened store. Most access goes through static calls that
 * reach the default stores, so the fixture installs a fresh pair over a temporary file and
 * replaces both on a restart. A Settings module is loaded only for the tests that deal with
 * volumes. The last part starts this same binary as a child that writes settings and acknowledges
 * them over a pipe, kills it, and compares the file with the last acknowledgement.
 */
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; the crash test copies it to build the
// child's environment.
extern char** environ;

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// Starts with open stores but no module. Tests that need a module call LoadModule themselves,
// again after a Restart, since that unloads it.
class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zenvar-settings-XXXXXX").string();
        // mkdtemp fills in the X characters inside this string, so it becomes the directory's real
        // name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        _dir = pattern;
        OpenStore();
    }
    ~SettingsTest() override
    {
        // The module is unbound while the default stores are still installed; after that the
        // defaults go, then the store, then the directory with its file.
        UnloadModule();
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::SetDefault(nullptr);
        if (_store)
            _store->Close();
        std::filesystem::remove_all(_dir);
    }

    void OpenStore()
    {
        // On the first call there is no store yet. Later the old one is closed before the same
        // file is opened again.
        if (_store)
            _store->Close();
        _store = Storage::KeyValueStore::Open(_dir / "prefs.db");
        Storage::KeyValueStore::SetDefault(_store);
        // A protected store is tied to the key-value store it was built on, so a reopened store
        // needs a new one as well.
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(_store));
    }

    // A restart of the client: the store is closed and opened again from its file.
    void Restart()
    {
        UnloadModule();
        OpenStore();
    }

    // The bind is a coroutine that moves on as the harness is stepped, so the flag tells when it
    // has finished. A failed ASSERT here leaves this helper only, not the test that called it.
    void LoadModule()
    {
        _module = std::make_unique<Settings>();
        bool done = false;
        Async::Run(
            [&](AsyncContext ctx) -> Task<>
            {
                co_await _module->BindAsync(ctx);
                done = true;
            });
        ASSERT_TRUE(_harness.StepUntil([&] { return done; }));
    }

    // Does nothing when no module is loaded, so the destructor and Restart may call it in either
    // state.
    void UnloadModule()
    {
        if (_module)
            _module->Unbind();
        _module.reset();
    }

    // Declared first, so the harness exists before the constructor body runs and is destroyed
    // after the stores and the module.
    EngineHarness _harness;
    std::filesystem::path _dir;
    std::shared_ptr<Storage::KeyValueStore> _store;
    std::unique_ptr<Settings> _module;
};

// The store is newly created, so none of these reads can find a key and the results are pure
// fallbacks.
TEST_F(SettingsTest, EveryKeyReadsItsDefaultWhenAbsent)
{
    EXPECT_EQ(Settings::Language(), "");
    EXPECT_EQ(Settings::RemoteEnvironment(), "Production");
    EXPECT_EQ(Settings::DeviceId(), "");
    EXPECT_EQ(Settings::LoginUserId(), "");
    EXPECT_EQ(Settings::LoginSessionToken(), "");
    EXPECT_EQ(Settings::LoginUsername(), "");
    EXPECT_TRUE(Settings::ContentLanguages().empty());
    EXPECT_EQ(Settings::LastActivityTabOpen(), DateTime::UnixEpoch());
    EXPECT_EQ(Settings::LastStoreReviewPromptTimestamp(), 0);
    EXPECT_EQ(Settings::LastStoreReviewPromptTime(), DateTime::UnixEpoch());
    EXPECT_EQ(Settings::RenderScale(), RenderScale::High);
    EXPECT_FALSE(Settings::HasValidLoginInfo());
    EXPECT_FALSE(Settings::GetLimitedItemPurchaseDateTime("c", 0, 0));
    // The getters are static members, so their addresses are plain function pointers of one type
    // and can share a list.
    for (auto get : {&Settings::FirstRunReported, &Settings::PurchasedFirstIap, &Settings::RatedTheApp,
                     &Settings::ShownPushNotificationsPrompt, &Settings::ShownSafetyPopupInVw,
                     &Settings::ShownSafetyPopupInFeed, &Settings::ShownSafetyPopupInInbox,
                     &Settings::ShownSafetyPopupToVoiceHost, &Settings::ShownSafetyPopupToVoiceSpeaker,
                     &Settings::AllowRecordingGesture, &Settings::UsePassthroughVideoPreset,
                     &Settings::HiddenSpectator, &Settings::DisableImageLoading, &Settings::BatterySaver})
        EXPECT_FALSE(get());
    // The volumes are read with a module loaded, unlike the settings above. Music and sound start
    // at full volume, while video starts at 0, which counts as muted.
    LoadModule();
    EXPECT_EQ(Settings::MusicVolume(), 1.0f);
    EXPECT_EQ(Settings::SoundVolume(), 1.0f);
    EXPECT_EQ(Settings::VideoVolume(), 0.0f);
    EXPECT_TRUE(Settings::AreVideosMuted());
}

TEST_F(SettingsTest, FlagsAreStoredAsOneAndZeroUnderTheirKeys)
{
    // Ties a stored key to the setter and getter that must agree on it.
    struct Case
    {
        const char* key;
        void (*set)(bool);
        bool (*get)();
    };
    // The keys with "Production" in them carry the environment's name; no environment has been
    // stored here, so the default one applies. The others are the same in all environments.
    const Case cases[] = {
        {"Zenvar.Production.FirstRun", &Settings::SetFirstRunReported, &Settings::FirstRunReported},
        {"Zenvar.Production.FirstIapPurchase", &Settings::SetPurchasedFirstIap, &Settings::PurchasedFirstIap},
        {"Zenvar.Production.RatedTheApp", &Settings::SetRatedTheApp, &Settings::RatedTheApp},
        {"Zenvar.ShownPushNotificationsPrompt", &Settings::SetShownPushNotificationsPrompt,
         &Settings::ShownPushNotificationsPrompt},
        {"Zenvar.VwSafetyPopupShown", &Settings::SetShownSafetyPopupInVw, &Settings::ShownSafetyPopupInVw},
        {"Zenvar.VwFeedSafetyPopupShown", &Settings::SetShownSafetyPopupInFeed,
         &Settings::ShownSafetyPopupInFeed},
        {"Zenvar.InboxSafetyPopupShown", &Settings::SetShownSafetyPopupInInbox,
         &Settings::ShownSafetyPopupInInbox},
        {"Zenvar.VoiceHostSafetyPopupShown", &Settings::SetShownSafetyPopupToVoiceHost,
         &Settings::ShownSafetyPopupToVoiceHost},
        {"Zenvar.VoiceSpeakerSafetyPopupShown", &Settings::SetShownSafetyPopupToVoiceSpeaker,
         &Settings::ShownSafetyPopupToVoiceSpeaker},
        {"Zenvar.Developer.AllowRecordingGesture", &Settings::SetAllowRecordingGesture,
         &Settings::AllowRecordingGesture},
        {"Zenvar.UsePassthroughVideoPreset", &Settings::SetUsePassthroughVideoPreset,
         &Settings::UsePassthroughVideoPreset},
        {"Zenvar.Developer.HiddenSpectator", &Settings::SetHiddenSpectator, &Settings::HiddenSpectator},
        {"Zenvar.Developer.DisableImageLoading", &Settings::SetDisableImageLoading,
         &Settings::DisableImageLoading},
        {"Zenvar.Performance.BatterySaver", &Settings::SetBatterySaver, &Settings::BatterySaver},
    };
    for (const auto& c : cases)
    {
        c.set(true);
        // The fallback of -1 tells a missing key from a stored 0, which matters most for the check
        // after set(false).
        EXPECT_EQ(_store->GetInt(c.key, -1), 1) << c.key;
        EXPECT_TRUE(c.get()) << c.key;
        c.set(false);
        EXPECT_EQ(_store->GetInt(c.key, -1), 0) << c.key;
        // Only exactly 1 reads as true.
        _store->SetInt(c.key, 2);
        EXPECT_FALSE(c.get()) << c.key;
    }
    // Kept out of the table because its getter does not follow the stored value: the setter writes
    // 1, and the getter still answers false.
    Settings::SetDisableClientValidation(true);
    EXPECT_EQ(_store->GetInt("Zenvar.Developer.NoClientValidation"), 1);
    EXPECT_FALSE(Settings::DisableClientValidation());
}

TEST_F(SettingsTest, EnvironmentScopedKeysFollowTheStoredEnvironmentAtEachAccess)
{
    // With no environment stored, the write lands under the default one, Production.
    Settings::SetLoginUserId("u1");
    EXPECT_EQ(_store->GetString("Zenvar.Production.Login.UserId"), "u1");
    Settings::SetRemoteEnvironment("Staging");
    // Changing the environment neither moves nor copies a value. "u1" stays under the Production
    // key, nothing is found under Staging, and switching back makes "u1" visible again.
    EXPECT_EQ(Settings::LoginUserId(), "");
    Settings::SetLoginUserId("u2");
    EXPECT_EQ(_store->GetString("Zenvar.Staging.Login.UserId"), "u2");
    Settings::SetRemoteEnvironment("Production");
    EXPECT_EQ(Settings::LoginUserId(), "u1");

    // A stored empty environment is the default one, never a "Zenvar..X" key.
    Settings::SetRemoteEnvironment("");
    // The fallback covers an empty string as well as a missing key, and the scoped keys are built
    // from the result, so "u1" is found again under Production.
    EXPECT_EQ(Settings::RemoteEnvironment(), "Production");
    EXPECT_EQ(Settings::LoginUserId(), "u1");
    Settings::SetLoginUserId("u3");
    EXPECT_EQ(_store->GetString("Zenvar.Production.Login.UserId"), "u3");
    EXPECT_FALSE(_store->HasKey("Zenvar..Login.UserId"));
}

TEST_F(SettingsTest, CredentialsAreSealedAndPlainOldValuesStillRead)
{
    Settings::SetLoginSessionToken("tok-secret");
    Settings::SetDeviceId("dev-secret");
    // Asks for the kind of the stored value rather than the value, since the getter returns the
    // same text however it is kept.
    EXPECT_EQ(_store->KindOf("Zenvar.Production.Login.SessionToken"), Storage::ValueKind::Sealed);
    EXPECT_EQ(_store->KindOf("Zenvar.DeviceId"), Storage::ValueKind::Sealed);
    Settings::SetLoginUserId("u");
    // Checked once both the user id and the token are stored; with neither of them, the defaults
    // test expects false.
    EXPECT_TRUE(Settings::HasValidLoginInfo());
    // Blocks until the flush has completed, so the values are in the file before the store is
    // closed and reopened.
    Settings::FlushAsync().Result();
    Restart();
    EXPECT_EQ(Settings::LoginSessionToken(), "tok-secret");
    EXPECT_EQ(Settings::DeviceId(), "dev-secret");
    // Writes past the protected store, which leaves a plain string under a key that normally holds
    // a sealed value. The getter must accept both kinds.
    _store->SetString("Zenvar.DeviceId", "plain-old");
    EXPECT_EQ(Settings::DeviceId(), "plain-old");
}

TEST_F(SettingsTest, VolumesAreClampedWrittenAndSignalledOnlyOnChange)
{
    LoadModule();
    std::vector<float> heard;
    SignalDelegate<Signals::MusicVolumeChanged> listener([&](const Signals::MusicVolumeChanged& s)
                                                         { heard.push_back(s.Volume); });
    Signal<>::AddListener(listener);
    // Clamping comes before the comparison: 1.7 becomes 1.0, which equals the current volume, so
    // neither a signal nor a key results.
    Settings::SetMusicVolume(1.7f); // already 1: nothing
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(_store->HasKey("Zenvar.Audio.MusicVolume"));
    // -3 is clamped to 0, which differs from 1, so there is one signal and one write. Listeners
    // hear the clamped value, not the requested one, and the fallback of 9 would expose a missing
    // key.
    Settings::SetMusicVolume(-3.0f);
    EXPECT_EQ(heard, std::vector<float>{0.0f});
    EXPECT_EQ(_store->GetFloat("Zenvar.Audio.MusicVolume", 9.0f), 0.0f);
    EXPECT_TRUE(Settings::IsMusicMuted());
    // Unmuting from 0 brings the volume back to full.
    Settings::SetIsMusicMuted(false);
    EXPECT_EQ(Settings::MusicVolume(), 1.0f);
    // The delegate refers to the local vector, so it is taken off before the test goes on changing
    // settings.
    Signal<>::RemoveListener(listener);

    // 0.25 has an exact binary form, so it can be compared for equality after the trip through the
    // file.
    Settings::SetSoundVolume(0.25f);
    Settings::SetVideoVolume(0.5f);
    EXPECT_FALSE(Settings::AreVideosMuted());
    Settings::FlushAsync().Result();
    Restart();
    LoadModule();
    EXPECT_EQ(Settings::SoundVolume(), 0.25f);
    // The video volume lives in memory only.
    EXPECT_EQ(Settings::VideoVolume(), 0.0f);
}

TEST_F(SettingsTest, DeveloperAndPerformanceSwitchesRaiseTheirSignals)
{
    // The four setters below split evenly: HiddenSpectator and DisableClientValidation raise the
    // developer signal, RenderScale and BatterySaver the performance one, giving two of each.
    int developer = 0, performance = 0;
    SignalDelegate<Signals::DeveloperSettingChanged> d([&](const Signals::DeveloperSettingChanged&)
                                                       { ++developer; });
    SignalDelegate<Signals::PerformanceSettingChanged> p([&](const Signals::PerformanceSettingChanged&)
                                                         { ++performance; });
    Signal<>::AddListener(d);
    Signal<>::AddListener(p);
    Settings::SetHiddenSpectator(true);
    Settings::SetDisableClientValidation(true);
    Settings::SetRenderScale(RenderScale::Low);
    Settings::SetBatterySaver(true);
    Signal<>::RemoveListener(d);
    Signal<>::RemoveListener(p);
    EXPECT_EQ(developer, 2);
    EXPECT_EQ(performance, 2);
    // The scale is stored by name, and reading is case-sensitive. "Medium" is a valid name, but
    // "medium" matches none and gives the default, High, instead of keeping the earlier Low.
    EXPECT_EQ(_store->GetString("Zenvar.Performance.RenderScale"), "Low");
    EXPECT_EQ(Settings::RenderScale(), RenderScale::Low);
    _store->SetString("Zenvar.Performance.RenderScale", "medium");
    EXPECT_EQ(Settings::RenderScale(), RenderScale::High);
}

// Fills both what the clearing must remove and what it must leave. The two safety popup flags
// stand for the first group, together with the login and the purchases; the push prompt flag, the
// device id and the language for the second.
TEST_F(SettingsTest, ClearUserDataClearsTheLoginAndThePopupsOnly)
{
    Settings::SetLoginUsername("n");
    Settings::SetLoginSessionToken("t");
    Settings::SetLoginUserId("u");
    Settings::SaveLimitedItemPurchase("c", 1, 2);
    Settings::SetShownSafetyPopupInFeed(true);
    Settings::SetShownSafetyPopupToVoiceSpeaker(true);
    Settings::SetShownPushNotificationsPrompt(true);
    Settings::SetDeviceId("d");
    Settings::SetLanguage("de");
    Settings::ClearUserData();
    EXPECT_EQ(Settings::LoginUsername(), "");
    EXPECT_EQ(Settings::LoginSessionToken(), "");
    EXPECT_EQ(Settings::LoginUserId(), "");
    // The purchases share one key, so the key itself must be gone and not merely hold an empty
    // map.
    EXPECT_FALSE(_store->HasKey("Shop.LimitedItemPurchases"));
    EXPECT_FALSE(Settings::ShownSafetyPopupInFeed());
    EXPECT_FALSE(Settings::ShownSafetyPopupToVoiceSpeaker());
    EXPECT_TRUE(Settings::ShownPushNotificationsPrompt());
    EXPECT_EQ(Settings::DeviceId(), "d");
    EXPECT_EQ(Settings::Language(), "de");
}

TEST_F(SettingsTest, LimitedPurchasesRoundTripAndADamagedMapReadsAsEmpty)
{
    Settings::SaveLimitedItemPurchase("summer", 0, 3);
    auto stored = Settings::GetLimitedItemPurchaseDateTime("summer", 0, 3);
    ASSERT_TRUE(stored);
    // An entry's key is built from the three arguments, so ("summer", 0, 3) becomes
    // item_summer_0_3, and its value is an object with a fileTime field.
    EXPECT_NE(_store->GetString("Shop.LimitedItemPurchases").find("\"item_summer_0_3\":{\"fileTime\":"),
              std::string::npos);
    // Three kinds of damage: text that does not parse, valid JSON that is an array instead of an
    // object, and a map whose entry lacks fileTime. The read below asks for ("a", 0, 0), which is
    // item_a_0_0, so in the third case it does reach the bad entry.
    for (const char* damaged : {"{not json", "[1,2]", "{\"item_a_0_0\":{\"when\":1}}"})
    {
        _store->SetString("Shop.LimitedItemPurchases", damaged);
        EXPECT_FALSE(Settings::GetLimitedItemPurchaseDateTime("a", 0, 0)) << damaged;
        EXPECT_TRUE(_harness.Log().Contains("limited purchases are damaged")) << damaged;
        // Cleared so that the next kind of damage has to produce its own message and cannot pass
        // on this one.
        _harness.Log().Clear();
        // And the next purchase writes a sound map again.
        Settings::SaveLimitedItemPurchase("b", 1, 1);
        EXPECT_TRUE(Settings::GetLimitedItemPurchaseDateTime("b", 1, 1)) << damaged;
    }
}

TEST_F(SettingsTest, DatesAndContentLanguages)
{
    // Stored as round-trip text with seven fractional digits and a Z for UTC. The value read back
    // is converted to UTC before comparing, so the check holds whichever zone the getter answers
    // in.
    DateTime when(2026, 3, 4, 5, 6, 7, DateTimeKind::Utc);
    Settings::SetLastActivityTabOpen(when);
    EXPECT_EQ(_store->GetString("Zenvar.Activity.LastOpen"), "2026-03-04T05:06:07.0000000Z");
    EXPECT_EQ(Settings::LastActivityTabOpen().ToUniversalTime(), when);
    // Text that is no date reads like a missing key, as the Unix epoch.
    _store->SetString("Zenvar.Activity.LastOpen", "yesterday");
    EXPECT_EQ(Settings::LastActivityTabOpen(), DateTime::UnixEpoch());
    // The time and the timestamp are two views of one setting, counted in whole seconds from the
    // epoch: one day later is 24 * 3600 = 86400.
    Settings::SetLastStoreReviewPromptTime(DateTime(1970, 1, 2, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Settings::LastStoreReviewPromptTimestamp(), 86400);

    // The list is joined with commas, and splitting keeps empty parts, so "fr,,xx" gives three
    // entries again. An unknown code such as "xx" is stored like the rest and only its display
    // name falls back.
    Settings::SetContentLanguages({"fr", "", "xx"});
    EXPECT_EQ(_store->GetString("Zenvar.ContentLanguages"), "fr,,xx");
    EXPECT_EQ(Settings::ContentLanguages(), (std::vector<std::string>{"fr", "", "xx"}));
    EXPECT_EQ(ContentLanguage("xx").DisplayName(), "unknown");
    EXPECT_EQ(ContentLanguage("de").DisplayName(), "Deutsch");
    // Codes with a region, in capitals or with '_' show the same native names.
    struct Case
    {
        const char* code;
        const char* name;
    };
    // Besides the good spellings, the list tries a separator with no region, a wrong separator,
    // path characters and a single letter. They all end as "unknown" rather than as an error or a
    // partial match on "pt" or "de".
    for (const auto& c : {Case{"EN", "English"}, Case{"De", "Deutsch"}, Case{"pt-BR", "português (Brasil)"},
                          Case{"pt_br", "português (Brasil)"}, Case{"pt-", "unknown"}, Case{"pt/BR", "unknown"},
                          Case{"../de", "unknown"}, Case{"x", "unknown"}})
        EXPECT_EQ(ContentLanguage(c.code).DisplayName(), c.name) << c.code;
    EXPECT_TRUE(ContentLanguage("de") == ContentLanguage("de"));
}

// The process itself keeps running here; closing and reopening the store stands for the restart.
// The crash test below ends a real process.
TEST_F(SettingsTest, ValuesSurviveARestartOfTheProcess)
{
    Settings::SetLanguage("pt");
    Settings::SetLoginUsername("neo");
    Settings::SetRenderScale(RenderScale::Medium);
    Settings::FlushAsync().Result();
    Restart();
    EXPECT_EQ(Settings::Language(), "pt");
    EXPECT_EQ(Settings::LoginUsername(), "neo");
    EXPECT_EQ(Settings::RenderScale(), RenderScale::Medium);
}

// ---- a child process killed in the middle of a stream of settings writes ----

constexpr const char* ChildEnv = "ZENVAR_SETTINGS_CRASH_CHILD";
// The number under which the child finds the pipe's write end. The parent places it there when
// spawning, so both sides must use the same constant.
constexpr int AckFd = 3;

// Skipped in an ordinary run, because the variable is set only in the environment the crash test
// builds. As a child it loops without end and relies on being killed, so it has no cleanup.
TEST(SettingsCrashChild, WriteUntilKilled)
{
    const char* file = std::getenv(ChildEnv);
    if (!file)
        GTEST_SKIP() << "runs only as the child of the settings crash test";
    auto store = Storage::KeyValueStore::Open(file);
    Storage::KeyValueStore::SetDefault(store);
    Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(store));
    for (int i = 0;; ++i)
    {
        // The order matters to the parent's checks. Name and token are written before the stamp of
        // the same step, and the number is acknowledged only after the flush has completed, so an
        // acknowledged step is already in the file.
        Settings::SetLoginUsername("name-" + std::to_string(i));
        Settings::SetLoginSessionToken("token-" + std::to_string(i));
        Settings::SetLastStoreReviewPromptTimestamp(i);
        Settings::FlushAsync().Result();
        std::string ack = std::to_string(i) + "\n";
        // A failed or short write ends the child at once, without destructors or exit handlers.
        if (::write(AckFd, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size()))
            std::_Exit(2);
    }
}

// Spawns the child, reads its acknowledgements, kills it after step 100, and then opens the file
// the child left behind.
TEST(SettingsCrash, EveryAcknowledgedSettingSurvivesAKill)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zenvar-crash-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::filesystem::path dir = pattern;
    auto file = dir / "prefs.db";

    int raw[2];
    // Close-on-exec keeps stray copies of the pipe out of the child, which should hold nothing but
    // the one end it is given.
    ASSERT_EQ(::pipe2(raw, O_CLOEXEC), 0);
    // Moves both ends to 10 or higher, clear of the target number. If the write end already were
    // descriptor 3, a plain dup2 onto itself would change nothing and leave close-on-exec set, and
    // the child would start without its pipe.
    int fds[2] = {::fcntl(raw[0], F_DUPFD_CLOEXEC, 10), ::fcntl(raw[1], F_DUPFD_CLOEXEC, 10)};
    ::close(raw[0]);
    ::close(raw[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], AckFd);
    // Sends the child's standard output to /dev/null so that its test report does not mix with
    // this one.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The variable goes into a copy of the environment, not into this process's own, so the child
    // test stays skipped when this process runs it.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(ChildEnv) + "=" + file.string());
    std::vector<char*> envp;
    // Pointers are taken only after the list of strings is complete: adding to it could move the
    // strings and leave earlier pointers dangling. posix_spawn also needs the closing null.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The link is resolved in the spawned process, which is still running this same binary at that
    // point. The filter selects the child test alone, so the child does not start this test again.
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=SettingsCrashChild.WriteUntilKilled";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    // The parent's copy of the write end is closed right after this. While it stayed open, read
    // would never report the end of the stream, even with the child dead.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);

    int last = -1;
    bool killed = false;
    std::string pending;
    char buffer[1024];
    for (;;)
    {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A read may stop in the middle of a number, so only text up to a newline is parsed and
        // the tail waits. From "99\n10" comes 99, with "10" kept; a following "1\n" completes 101.
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            last = std::stoi(pending.substr(0, nl));
        // Reading goes on after the kill, because acknowledgements may still sit in the pipe. The
        // loop ends at the end of the stream, and only then is `last` really the final one.
        if (!killed && last >= 100)
        {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Collects the dead child, so its process is certainly gone before the store is opened again.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Fails if the child stopped by itself before step 100, when the checks below would prove
    // little.
    ASSERT_TRUE(killed);

    auto store = Storage::KeyValueStore::Open(file);
    Storage::KeyValueStore::SetDefault(store);
    Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(store));
    int stamp = Settings::LastStoreReviewPromptTimestamp();
    // The stamp may be ahead of `last`: the child can be killed after a flush but before its
    // acknowledgement.
    EXPECT_GE(stamp, last);
    // Each value is whole, from the last acknowledged step or the one in flight.
    for (auto [value, prefix] : {std::pair{Settings::LoginUsername(), std::string("name-")},
                                 std::pair{Settings::LoginSessionToken(), std::string("token-")}})
    {
        ASSERT_EQ(value.rfind(prefix, 0), 0u) << value;
        int step = std::stoi(value.substr(prefix.size()));
        // A step writes its stamp last, so a kill in between can leave name-101 beside stamp 100,
        // and the token at either 100 or 101. A value behind the stamp would mean a lost write.
        EXPECT_TRUE(step == stamp || step == stamp + 1) << value << " at " << stamp;
    }
    Storage::ProtectedStore::SetDefault(nullptr);
    Storage::KeyValueStore::SetDefault(nullptr);
    store->Close();
    std::filesystem::remove_all(dir);
}

} // namespace
