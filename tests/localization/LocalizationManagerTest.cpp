/*
 * Tests how the localization manager picks a language and offers it through static calls. A
 * database and a language setting are stored first; binding the module then loads the stored
 * language, else the one matching the device, else the default, and unbinding withdraws it. This
 * state, the device locale, the current culture and the environment variables are shared by the
 * whole process, so tests change them through scoped helpers or put them back by hand. Further
 * tests cover country flags and names, the codes of the device culture, and the mapping from
 * locale names to cultures and system languages.
 */
#include "LocalizationTestSupport.h"
#include "core/ModuleLoader.h"
#include "localization/Strings.h"
#include "LocalizationWiring.h"
#include "session/ContentLanguage.h"
#include "session/Settings.h"
#include "support/EngineHarness.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Zenvar;
using namespace Zenvar::Localization;
using namespace Zenvar::Localization::Testing;

namespace
{

// The single key has index 0 and a different text in each table, so LocalizedString(0) shows which
// language is in use. English is not listed under "languages" but counts as the fourth, being the
// default.
std::shared_ptr<LocalizationDatabase> FourLanguages()
{
    Json manifest{{"defaultLanguage", "en"}, {"languages", {"de", "pt-BR", "ru"}}, {"keys", {"hello"}}};
    return BuildDatabase(manifest, {{"en", LanguageFile("English", {{"hello", "Hello"}})},
                                    {"de", LanguageFile("German", {{"hello", "Hallo"}})},
                                    {"pt-BR", LanguageFile("Portuguese", {{"hello", "Olá"}})},
                                    {"ru", LanguageFile("Russian", {{"hello", "Привет"}})}});
}

// The harness runs an asynchronous module load to its end, and the pinned culture is the one that
// unknown device names fall back to.
class LocalizationManagerTest : public ::testing::Test
{
protected:
    Zenvar::Testing::EngineHarness harness;
    PinnedCulture culture{"en-US"};
};

TEST_F(LocalizationManagerTest, TheLanguageComesFromTheSettingElseTheDeviceElseTheDefault)
{
    struct Case
    {
        std::optional<std::string> stored;
        const char* device;
        const char* loaded;
        const char* text;
    };
    // A device matches by language and not by region: "de-AT" gets German and "pt-PT" gets
    // "pt-br". A stored code matches in either case. One that the database lacks leads to the
    // default and not to the device, so "it" on a "de-DE" device gives English. An empty stored
    // value counts as no setting.
    const Case cases[] = {
        {std::nullopt, "de-AT", "de", "Hallo"},          {std::nullopt, "ru-RU", "ru", "Привет"},
        {std::nullopt, "fr-FR", "en", "Hello"},          {std::string(), "pt-PT", "pt-br", "Olá"},
        {std::string("pt-br"), "de-DE", "pt-br", "Olá"}, {std::string("PT-BR"), "ru-RU", "pt-br", "Olá"},
        {std::string("it"), "de-DE", "en", "Hello"},     {std::nullopt, "", "en", "Hello"},
    };
    for (const Case& c : cases)
    {
        // Has to come before the module is bound, since binding reads the device locale when no
        // language is stored.
        ScopedDeviceLocale device(c.device);
        LoadedLocalization localization(FourLanguages(), c.stored);
        ASSERT_NE(LocalizationManager::Language(), nullptr);
        EXPECT_EQ(LocalizationManager::Language()->Code(), c.loaded)
            << c.device << " " << c.stored.value_or("-");
        EXPECT_EQ(LocalizedString(0).ToString(), c.text);
        EXPECT_EQ(LocalizationManager::DefaultLanguage()->Code(), "en");
    }
}

TEST_F(LocalizationManagerTest, ADeviceOfUnknownLanguageGetsTheDefaultNotATableWithoutLanguage)
{
    Json manifest{{"defaultLanguage", "en"}, {"languages", {"de"}}, {"keys", {"hello"}}};
    // Without a "systemLanguage" this table's language is unknown, just like that of the devices
    // below. Two unknowns must not count as a match, or these devices would get German.
    Json undeclared{{"texts", {{"hello", "Hallo"}}}};
    auto db =
        BuildDatabase(manifest, {{"en", LanguageFile("English", {{"hello", "Hello"}})}, {"de", undeclared}});
    for (const char* device : {"", "tlh-QQ"})
    {
        ScopedDeviceLocale locale(device);
        LoadedLocalization localization(db, std::nullopt);
        EXPECT_EQ(LocalizationManager::Language()->Code(), "en") << device;
    }
}

TEST_F(LocalizationManagerTest, TheDatabaseIsThereOnlyWhileTheModuleIsLoaded)
{
    auto db = FourLanguages();
    // The state is set by hand instead of through LoadedLocalization, because here the module
    // loader does the binding.
    LocalizationManager::SetDatabase(db);
    LocalizationManager::SetLanguageSetting(std::make_shared<FixedLanguageSetting>(std::nullopt));
    // SetDatabase only stores the database; it becomes visible once the module has loaded.
    EXPECT_EQ(LocalizationManager::Database(), nullptr);
    EXPECT_EQ(Strings::navigation_back.Format(), "");

    auto manager = std::make_shared<LocalizationManager>();
    auto loader = ModuleLoader::CreateInstance({}, {manager});
    auto ctx = Async::Run([&loader](const AsyncContext& c) { return loader->LoadModulesAsync(c); });
    ASSERT_TRUE(harness.RunUntilComplete(ctx));
    EXPECT_EQ(LocalizationManager::Database(), db.get());
    EXPECT_EQ(LocalizedString(0).ToString(), "Hello");
    // The database cannot be replaced while the module is loaded, which is why teardown has to
    // unbind before it sets null.
    EXPECT_THROW(LocalizationManager::SetDatabase(nullptr), InvalidOperationException);

    loader->UnloadModules();
    EXPECT_EQ(LocalizationManager::Database(), nullptr);
    EXPECT_EQ(LocalizationManager::Language(), nullptr);
    // Unloading the module also unloads the database object, which the test still holds, and does
    // not merely hide it.
    EXPECT_FALSE(db->IsLoaded());
    EXPECT_EQ(LocalizedString(0).ToString(), "");
    // Accepted again now that the module is unloaded. It clears the static state so that the next
    // test starts without this database.
    LocalizationManager::SetDatabase(nullptr);
    LocalizationManager::SetLanguageSetting(nullptr);
}

// The settings module's store, in a folder of the test's own.
class StoredSettings
{
public:
    StoredSettings()
    {
        // The process id separates test processes that run at the same time, and the counter
        // separates instances within one process.
        _dir = std::filesystem::temp_directory_path() /
               ("zenvar-l10n-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
        Storage::KeyValueStore::SetDefault(Storage::KeyValueStore::Open(_dir / "prefs.db"));
    }
    ~StoredSettings()
    {
        // The default store is taken away before its folder is deleted. The error_code overload
        // keeps remove_all from reporting a file system error by an exception, which would end the
        // process if it left a destructor.
        Storage::KeyValueStore::SetDefault(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

private:
    static inline int s_count = 0;
    std::filesystem::path _dir;
};

// The application's wiring between localization and the session subsystem, for one test.
class WiredLocalization
{
public:
    // After this the manager takes its language from the session settings: the test below never
    // calls SetLanguageSetting, yet the stored value decides.
    WiredLocalization() { App::WireLocalization(); }
    ~WiredLocalization() { App::UnwireLocalization(); }
    WiredLocalization(const WiredLocalization&) = delete;
    WiredLocalization& operator=(const WiredLocalization&) = delete;
};

TEST_F(LocalizationManagerTest, TheStoredLanguageIsTheSettingsLanguage)
{
    StoredSettings settings;
    // Declared after the store, so it is undone first, while the store is still in place.
    WiredLocalization wiring;
    ScopedDeviceLocale device("de-DE");
    auto manager = std::make_shared<LocalizationManager>();
    LocalizationManager::SetDatabase(FourLanguages());
    struct Case
    {
        const char* stored;
        const char* loaded;
    };
    for (const Case& c : {Case{"", "de"}, Case{"pt-br", "pt-br"}, Case{"ru", "ru"}, Case{"zz", "en"}})
    {
        Settings::SetLanguage(c.stored);
        // The setting is read when the module binds, so each case binds anew. Result turns a
        // failed bind into an exception here instead of a puzzling language mismatch below.
        manager->BindAsync(AsyncContext{}).Result();
        EXPECT_EQ(LocalizationManager::Language()->Code(), c.loaded) << c.stored;
        // Needed before the next case binds, and before SetDatabase(nullptr) at the end, which
        // throws while a database is loaded.
        manager->Unbind();
    }
    LocalizationManager::SetDatabase(nullptr);
}

TEST_F(LocalizationManagerTest, OtherSubsystemsTakeTheUnknownTextFromTheLoadedLanguage)
{
    Json manifest = ReadShipped("database.json");
    std::map<std::string, Json> tables{{"en", ReadShipped("en.json")},
                                       {"de", LanguageFile("German", {{"unknown", "Unbekannt"}})}};
    // The memory source will hold only the manifest, en.json and de.json and throws for any other
    // name, so the shipped language list is cut down to German.
    manifest["languages"] = {"de"};
    WiredLocalization wiring;
    {
        LoadedLocalization localization(BuildDatabase(manifest, tables), "de");
        EXPECT_EQ(ContentLanguage("qqq").DisplayName(), "Unbekannt");
    }
    // The inner block has ended and the module is unbound, so the name comes from a built-in text
    // although the wiring is still in place.
    EXPECT_EQ(ContentLanguage("qqq").DisplayName(), "unknown");
}

TEST_F(LocalizationManagerTest, WithoutADatabaseTheModuleLoadsNothing)
{
    // A null database is no error: binding succeeds, and texts are empty.
    LoadedLocalization localization(nullptr, std::nullopt);
    EXPECT_EQ(LocalizationManager::Database(), nullptr);
    EXPECT_EQ(LocalizationManager::Language(), nullptr);
    EXPECT_EQ(Strings::just_now.Format(), "");
}

TEST_F(LocalizationManagerTest, AFailedLoadIsTheModulesFailure)
{
    Json manifest{{"defaultLanguage", "en"}, {"languages", {"ssy"}}, {"keys", {"hello"}}};
    auto db = BuildDatabase(manifest, {{"en", LanguageFile("English", {{"hello", "Hello"}})},
                                       {"ssy", LanguageFile("Unknown", {{"hello", "?"}})}});
    // The bind fails inside the constructor, so the destructor will not run. The helper releases
    // the static state itself before it rethrows, which the next check relies on.
    EXPECT_THROW(LoadedLocalization(db, std::nullopt), InvalidOperationException);
    EXPECT_EQ(LocalizationManager::Database(), nullptr);
}

TEST_F(LocalizationManagerTest, CountryFlagsAndNames)
{
    // The host is static, so it is cleared again after the flag checks. A country code is
    // lower-cased for the file name: "US" gives profileflag-us.png.
    LocalizationManager::SetPictureHost("https://pictures.example");
    EXPECT_EQ(LocalizationManager::GetCountryFlag("US"),
              "https://pictures.example/images/other/flags/profileflag-us.png");
    // A code from another user's profile cannot change the path.
    EXPECT_EQ(LocalizationManager::GetCountryFlag("../x"),
              "https://pictures.example/images/other/flags/profileflag-%2E%2E%2Fx.png");
    LocalizationManager::SetPictureHost("");

    // Names are found in either case. A code that is unknown or not two letters long gives no
    // value, rather than the code itself.
    EXPECT_EQ(LocalizationManager::TryGetCountryName("de"), "Germany");
    EXPECT_EQ(LocalizationManager::TryGetCountryName("DE"), "Germany");
    EXPECT_EQ(LocalizationManager::TryGetCountryName("br"), "Brazil");
    for (const char* code : {"", "zz", "QQ", "deu", "d"})
        EXPECT_EQ(LocalizationManager::TryGetCountryName(code), std::nullopt) << code;
}

TEST_F(LocalizationManagerTest, TheDeviceCultureAndItsCodes)
{
    // Language and country are read from the resolved culture, not cut out of the device name.
    // That is why a bare "de" still has the country DE, by way of "de-DE", and why the script in
    // "sr-Latn-RS" does not end up as the country.
    struct Case
    {
        const char* device;
        const char* culture;
        const char* language;
        const char* country;
    };
    // An unknown name gives the current culture, pinned to en-US here.
    for (const Case& c : {Case{"pt-BR", "pt-BR", "pt", "BR"}, Case{"de", "de-DE", "de", "DE"},
                          Case{"sr-Latn-RS", "sr-Latn-RS", "sr", "RS"}, Case{"xx-YY", "en-US", "en", "US"},
                          Case{"", "en-US", "en", "US"}})
    {
        ScopedDeviceLocale device(c.device);
        EXPECT_EQ(LocalizationManager::GetCurrentCultureInfo().Name(), c.culture) << c.device;
        EXPECT_EQ(LocalizationManager::LocalLanguageCode(), c.language) << c.device;
        EXPECT_EQ(LocalizationManager::LocalCountryCode(), c.country) << c.device;
    }
}

TEST_F(LocalizationManagerTest, ACultureWithoutIsoCodesSendsEnglishAndTheDefaultCountry)
{
    // Under LANG=C.UTF-8 the device names no culture and the process's culture is the
    // invariant one, whose codes are "iv" and none.
    PinnedCulture invariant{""};
    // Guards the premise: under the fixture's "en-US" the checks below would pass without any
    // replacement, since its own codes are already "en" and "US".
    ASSERT_EQ(LocalizationManager::GetCurrentCultureInfo().TwoLetterIsoLanguageName(), "iv");
    for (const char* device : {"", "C", "POSIX"})
    {
        ScopedDeviceLocale scoped(device);
        EXPECT_EQ(LocalizationManager::LocalLanguageCode(), "en") << device;
        EXPECT_EQ(LocalizationManager::LocalCountryCode(), "US") << device;
    }
    // The default country is static too, and the last line of the test sets it back to US.
    LocalizationManager::SetDefaultCountryCode("GB");
    {
        ScopedDeviceLocale scoped("");
        EXPECT_EQ(LocalizationManager::LocalCountryCode(), "GB");
    }
    {
        // A culture with codes of its own keeps them.
        ScopedDeviceLocale scoped("pt-BR");
        EXPECT_EQ(LocalizationManager::LocalLanguageCode(), "pt");
        EXPECT_EQ(LocalizationManager::LocalCountryCode(), "BR");
    }
    LocalizationManager::SetDefaultCountryCode("US");
}

TEST(DeviceLocale, TheEnvironmentNamesTheCulture)
{
    struct Case
    {
        const char* value;
        const char* name;
    };
    // The encoding after the dot and the modifier after the @ are dropped, and the underscore
    // becomes a hyphen. "sr_RS@latin" thus loses its script. "C" and "POSIX" name no culture and
    // give an empty name, with or without an encoding.
    for (const Case& c :
         {Case{"de_DE.UTF-8", "de-DE"}, Case{"pt_BR", "pt-BR"}, Case{"sr_RS@latin", "sr-RS"}, Case{"C", ""},
          Case{"POSIX", ""}, Case{"C.UTF-8", ""}, Case{"", ""}, Case{"en", "en"}})
        EXPECT_EQ(EnvironmentLocaleProvider::FromPosixLocale(c.value), c.name) << c.value;

    struct Saved
    {
        const char* name;
        // No value means the variable was not set, which differs from set but empty and has to be
        // restored with unsetenv.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* v = std::getenv(name);
        // The value is copied, because a later setenv may invalidate the pointer that getenv
        // returned.
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("LANG", "fr_FR.UTF-8", 1);
    unsetenv("LC_MESSAGES");
    // LC_ALL is set but empty, so it has to be passed over and LANG decides.
    setenv("LC_ALL", "", 1);
    EnvironmentLocaleProvider provider;
    EXPECT_EQ(provider.GetCultureName(), "fr-FR");
    // Now LC_ALL wins over LANG. The same provider object sees the change, so it reads the
    // environment on each call.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(provider.GetCultureName(), "ja-JP");
    EXPECT_EQ(DeviceLocale::SystemLanguage(), SystemLanguage::Japanese);
    // The EXPECT checks above do not return on failure, so the restore still runs after a
    // mismatch.
    for (const Saved& s : saved)
    {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}

TEST(DeviceLocale, TheDeviceLanguageOfACulture)
{
    struct Case
    {
        const char* name;
        SystemLanguage language;
    };
    // Chinese is split in two: "zh-TW" is traditional by its region alone, and "zh-CN" is
    // simplified. Other codes map to a broader language, such as "nb" to Norwegian and "sr" to
    // SerboCroatian, and a code with no counterpart gives Unknown.
    for (const Case& c :
         {Case{"en-GB", SystemLanguage::English}, Case{"pt-BR", SystemLanguage::Portuguese},
          Case{"zh-TW", SystemLanguage::ChineseTraditional},
          Case{"zh-Hant-HK", SystemLanguage::ChineseTraditional},
          Case{"zh-CN", SystemLanguage::ChineseSimplified}, Case{"nb-NO", SystemLanguage::Norwegian},
          Case{"sr-RS", SystemLanguage::SerboCroatian}, Case{"tlh", SystemLanguage::Unknown},
          Case{"", SystemLanguage::Unknown}})
    {
        ScopedDeviceLocale device(c.name);
        EXPECT_EQ(DeviceLocale::SystemLanguage(), c.language) << c.name;
    }
}

} // namespace
