/*
 * Tests the core module together with the device configuration, build manifest, platform and file
 * dialog types around it. The CoreModuleTest fixture replaces the process-wide inputs, namely the
 * default store, the screen and locale providers and the current device, before a test loads the
 * module, and puts them back or clears them afterwards. Loading is asynchronous, so LoadModule
 * steps the engine harness until the bind has finished; later steps are what let the module notice
 * a new screen size. The remaining tests need no engine and work on temporary files or on plain
 * values.
 */
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "platform/base/Exceptions.h"
#include "platform/storage/KeyValueStore.h"
#include "protocol/Schema.h"
#include "session/BuildManifest.h"
#include "session/CoreModule.h"
#include "session/CoreModuleSignals.h"
#include "session/DeviceConfiguration.h"
#include "session/OpenFileDialog.h"
#include "session/Platform.h"
#include "session/UIApplication.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// mkdtemp creates the directory and replaces the six X characters in place, so the pattern has to
// be a writable string. The unique name keeps test runs that overlap from sharing files. The
// caller removes the directory.
std::filesystem::path MakeTempDir(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    return pattern;
}

// Replaces earlier content. The stream is closed when the function returns, so a reader called
// next sees the whole text.
void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Owns the temporary store and the global settings for one test. The module is not created here,
// which lets a test look at state that exists before the load.
class CoreModuleTest : public ::testing::Test
{
protected:
    CoreModuleTest() : _dir(MakeTempDir("zenvar-core"))
    {
        _store = Storage::KeyValueStore::Open(_dir / "prefs.db");
        Storage::KeyValueStore::SetDefault(_store);
        // The provider reads _screen at each call, so a test changes the screen size by assigning
        // to the member. It holds a pointer to this fixture and must be cleared before the fixture
        // goes away.
        CoreModule::SetScreenSizeProvider([this] { return _screen; });
        CoreModule::SetLocaleProvider([] { return CoreModule::Locale{"de", "AT"}; });
        // Saved before SetCurrent overwrites it, so that the destructor can restore it for later
        // tests.
        _previous = DeviceConfiguration::Current();
        DeviceConfiguration device = DeviceConfiguration::FromJson(R"({
            "ClientVersion": "3.2.1", "Os": "linux", "OperatingSystem": "Linux 6.1",
            "DeviceModel": "Workstation", "DeviceName": "desk-7", "VendorId": "vendor-42",
            "BundleId": "com.zenvar.test"})");
        DeviceConfiguration::SetCurrent(device);
        Signal<>::AddListener(_onScreen);
    }
    ~CoreModuleTest() override
    {
        // The order matters: listening stops first, then the module is unbound while its providers
        // and store still work, and only then are those taken away. A module that a test has
        // already reset is skipped.
        Signal<>::RemoveListener(_onScreen);
        if (_module)
            _module->Unbind();
        CoreModule::SetScreenSizeProvider(nullptr);
        CoreModule::SetLocaleProvider(nullptr);
        DeviceConfiguration::SetCurrent(_previous);
        Storage::KeyValueStore::SetDefault(nullptr);
        // The store is closed before its directory is deleted, and after it has stopped being the
        // default.
        _store->Close();
        std::filesystem::remove_all(_dir);
    }

    // Starts the bind and steps the harness until the coroutine has set done. The lambda refers to
    // the local flag, so this function has to wait for the coroutine instead of returning early.
    void LoadModule()
    {
        _module = std::make_unique<CoreModule>();
        bool done = false;
        Async::Run(
            [&](AsyncContext ctx) -> Task<>
            {
                co_await _module->BindAsync(ctx);
                done = true;
            });
        ASSERT_TRUE(_harness.StepUntil([&] { return done; }));
    }

    void OnScreen(const Signals::ScreenSizeChanged& signal)
    {
        _raised.emplace_back(signal.Width, signal.Height);
    }

    // Declared first and therefore destroyed last, so the engine outlives the module and the
    // listener.
    EngineHarness _harness;
    std::filesystem::path _dir;
    std::shared_ptr<Storage::KeyValueStore> _store;
    DeviceConfiguration _previous;
    std::unique_ptr<CoreModule> _module;
    Engine::Vector2Int _screen{1280, 720};
    std::vector<std::pair<int, int>> _raised;
    SignalDelegate<Signals::ScreenSizeChanged> _onScreen{this, &CoreModuleTest::OnScreen};
};

TEST_F(CoreModuleTest, LoadTakesTheConfiguredFactsAndTheSchemaApiVersion)
{
    // Read before the module is loaded, so the product id has to come from the device
    // configuration alone.
    EXPECT_EQ(UIApplication::ProductId(), "com.zenvar.test");
    LoadModule();
    EXPECT_EQ(_module->ClientVersion(), "3.2.1");
    EXPECT_EQ(_module->APIVersion(), 100u);
}

TEST_F(CoreModuleTest, MetadataCarriesTheDeviceFactsAndTheFixedTimeZone)
{
    LoadModule();
    flatbuffers::FlatBufferBuilder fbb;
    // AppendMetadata writes into the given builder and returns the table's offset; Finish makes
    // that table the root. The verifier runs before GetRoot because GetRoot itself checks nothing.
    fbb.Finish(_module->AppendMetadata(fbb));
    flatbuffers::Verifier verifier(fbb.GetBufferPointer(), fbb.GetSize());
    ASSERT_TRUE(verifier.VerifyBuffer<fbs::networking::ClientMetadata>(nullptr));
    const auto* m = flatbuffers::GetRoot<fbs::networking::ClientMetadata>(fbb.GetBufferPointer());
    // Separates a field that was not written from one written as "<unknown>", which is what the
    // module sends for device facts it lacks.
    auto text = [](const flatbuffers::String* s) { return s ? s->str() : std::string("<absent>"); };
    EXPECT_EQ(text(m->Os()), "linux");
    EXPECT_EQ(text(m->OsVersion()), "Linux 6.1");
    EXPECT_EQ(text(m->DeviceName()), "desk-7");
    EXPECT_EQ(text(m->DeviceModel()), "Workstation");
    EXPECT_EQ(text(m->DeviceModelIdentifier()), "<unknown>");
    EXPECT_EQ(text(m->DeviceManufacturer()), "<unknown>");
    EXPECT_EQ(text(m->BundleId()), "com.zenvar.test");
    EXPECT_EQ(text(m->VendorId()), "vendor-42");
    // The vendor id is sent in two fields, and both must agree.
    EXPECT_EQ(text(m->AmplitudeDeviceId()), "vendor-42");
    EXPECT_EQ(text(m->Locale()), "de");
    EXPECT_EQ(text(m->CountryCode()), "AT");
    // The zone name and offset are fixed values, so this holds in whatever time zone the tests
    // run.
    EXPECT_EQ(text(m->TimezoneName()), "CST");
    EXPECT_EQ(m->UtcOffset(), -6);
    EXPECT_EQ(m->CarrierName(), nullptr);
    EXPECT_FALSE(m->IsEmulator());
}

// The new size is compared with the last signalled one, and both sides must differ. From 1280x720,
// the change to 720x1280 is signalled. 1024x1280 shares the height 1280, so it is neither
// signalled nor remembered. 1024x600 is then compared with 720x1280 and signalled; had 1024x1280
// been remembered, the equal width would have suppressed it.
TEST_F(CoreModuleTest, ScreenSizeIsSignalledOnlyWhenBothSidesChange)
{
    LoadModule();
    _harness.Step();
    _screen = {720, 1280}; // a rotation
    // Three frames with one unchanged size must give a single signal.
    _harness.Step(3);
    ASSERT_EQ(_raised, (std::vector<std::pair<int, int>>{{720, 1280}}));

    _screen = {1024, 1280}; // only the width
    _harness.Step(2);
    EXPECT_EQ(_raised.size(), 1u);
    _screen = {1024, 600}; // the height follows later: both differ from what was remembered
    _harness.Step();
    ASSERT_EQ(_raised.size(), 2u);
    EXPECT_EQ(_raised.back(), (std::pair<int, int>{1024, 600}));

    _module->Unbind();
    // The reset also keeps the destructor from unbinding a second time. The next size differs on
    // both sides, so a module still watching would signal it.
    _module.reset();
    _screen = {10, 20};
    _harness.Step(2);
    EXPECT_EQ(_raised.size(), 2u);
}

// Values are written straight to the store and read back through CoreModule, which uses the same
// default store. An empty text cannot be told from an absent key, and the integer 2 does not count
// as true.
TEST_F(CoreModuleTest, UserDefaultsReadEmptyTextsAsNoneAndOnlyOneAsTrue)
{
    _store->SetString("empty", "");
    _store->SetInt("two", 2);
    _store->SetInt("one", 1);
    CoreModule::SetUserDefault("text", "value");
    EXPECT_EQ(CoreModule::GetUserDefault("text"), "value");
    EXPECT_EQ(CoreModule::GetUserDefault("empty"), std::nullopt);
    EXPECT_EQ(CoreModule::GetUserDefault("absent"), std::nullopt);
    EXPECT_TRUE(CoreModule::GetUserDefaultBool("one"));
    EXPECT_FALSE(CoreModule::GetUserDefaultBool("two"));
    EXPECT_FALSE(CoreModule::GetUserDefaultBool("absent"));
}

TEST(DeviceConfigurationTest, FileMembersOverDesktopDefaults)
{
    auto dir = MakeTempDir("zenvar-device");
    const DeviceConfiguration defaults = DeviceConfiguration::Defaults();
    EXPECT_FALSE(defaults.OperatingSystem.empty());
    EXPECT_EQ(defaults.BundleId, "com.zenvar.desktop");

    WriteFile(dir / "device.json",
              R"({"DeviceModel": "Tower", "ScreenWidth": 1920, "VendorId": 7, "ScreenHeight": -1})");
    Testing::LogCapture log;
    auto loaded = DeviceConfiguration::Load(dir / "device.json");
    EXPECT_EQ(loaded.DeviceModel, "Tower");
    EXPECT_EQ(loaded.ScreenWidth, 1920);
    EXPECT_EQ(loaded.VendorId, defaults.VendorId); // wrong kind: ignored and logged
    // The height is a number but negative, so it is rejected too; together with the vendor id this
    // makes the two warnings expected below.
    EXPECT_EQ(loaded.ScreenHeight, defaults.ScreenHeight);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);

    // A missing file and malformed JSON both give the defaults rather than an exception.
    EXPECT_EQ(DeviceConfiguration::Load(dir / "missing.json").DeviceModel, defaults.DeviceModel);
    WriteFile(dir / "bad.json", "{ not json");
    EXPECT_EQ(DeviceConfiguration::Load(dir / "bad.json").BundleId, defaults.BundleId);

    // The shipped configuration parses.
    auto shipped =
        DeviceConfiguration::Load(std::filesystem::path(ZENVAR_RESOURCES_DIR) / "config/device.json");
    EXPECT_EQ(shipped.BundleId, "com.zenvar.desktop");
    std::filesystem::remove_all(dir);
}

// A build number that fits a 32-bit signed integer is padded to five digits, with the sign not
// counted: 7 gives 00007 and -5 gives -00005. Longer numbers keep all their digits. Text that does
// not parse, such as 12a or 2147483648, which is one above the maximum, is returned unchanged. A
// number not written as a JSON string, a broken file or no file gives "unknown".
TEST(BuildManifestTest, BuildIdIsTheBuildNumberInFiveDigits)
{
    auto dir = MakeTempDir("zenvar-manifest");
    const auto file = dir / BuildManifest::ResourceName;
    // The manifest path is global, so it is saved here and restored at the end.
    const auto previous = BuildManifest::ManifestFile();
    BuildManifest::SetManifestFile(file);
    struct Case
    {
        const char* manifest;
        const char* buildId;
    };
    const Case cases[] = {
        {R"({"scmCommitId": "abc", "buildNumber": "7"})", "00007"},
        {R"({"buildNumber": "42"})", "00042"},
        {R"({"buildNumber": "123456"})", "123456"},
        {R"({"buildNumber": "-5"})", "-00005"},
        {R"({"buildNumber": "12a"})", "12a"},
        {R"({"buildNumber": "2147483648"})", "2147483648"},
        {R"({"buildNumber": 7})", "unknown"},
        {"not json", "unknown"},
        {nullptr, "unknown"},
    };
    for (const auto& c : cases)
    {
        // Removing the previous case's file lets the null case run with no manifest. It also means
        // that BuildId must read the file again at each call.
        std::filesystem::remove(file);
        if (c.manifest)
            WriteFile(file, c.manifest);
        EXPECT_EQ(BuildManifest::BuildId(), c.buildId) << (c.manifest ? c.manifest : "(no manifest)");
    }
    WriteFile(file, R"({"scmCommitId": "abc", "buildNumber": "7"})");
    EXPECT_EQ(BuildManifest::Load().scmCommitId, "abc");
    std::filesystem::remove(file);
    EXPECT_EQ(BuildManifest::Load().scmCommitId, "unknown");

    BuildManifest::SetManifestFile(std::filesystem::path(ZENVAR_RESOURCES_DIR) / "config" /
                                   BuildManifest::ResourceName);
    EXPECT_NE(BuildManifest::Load().buildNumber, "unknown");
    BuildManifest::SetManifestFile(previous);
    std::filesystem::remove_all(dir);
}

TEST(PlatformTest, CapabilitiesOfEachPlatform)
{
    struct Case
    {
        const Platform& platform;
        bool keyboards;
        bool promoCodes;
    };
    const Case cases[] = {
        {Platform::iOS(), true, false},
        {Platform::Android(), true, true},
        {Platform::MacOS(), false, true},
        {Platform::Windows(), false, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.platform.SupportsSoftwareKeyboards(), c.keyboards);
        EXPECT_EQ(c.platform.ShowPromoCodes(), c.promoCodes);
    }
    // The tests run on a desktop, where no software keyboard is expected.
    EXPECT_FALSE(Platform::Current().SupportsSoftwareKeyboards());
}

// The exception has to come whether or not a start folder is given, so callers must be ready for
// it on each of the three calls.
TEST(OpenFileDialogTest, WithoutANativePickerEveryCallIsNotImplemented)
{
    EXPECT_THROW(OpenFileDialog::OpenFiles({"png", "jpg"}, "/tmp", "Pictures"), NotImplementedException);
    EXPECT_THROW(OpenFileDialog::OpenFile({"png"}, std::nullopt, "Picture"), NotImplementedException);
    EXPECT_THROW(OpenFileDialog::OpenFolder(std::nullopt, "Folder"), NotImplementedException);
}

} // namespace
