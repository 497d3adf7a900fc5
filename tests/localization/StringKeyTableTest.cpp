/*
 * Checks that the Strings fields match the shipped key table, that their texts come out in the
 * loaded language, and that the loader rejects malformed data. The loader reads a manifest and
 * language files from a folder or from memory and builds a database, whose Load call then selects
 * a language. A field carries an index into the key table, so the order of keys and fields has to
 * agree. The failure tests feed small in-memory file sets instead of the shipped folder.
 */
#include "LocalizationTestSupport.h"
#include "localization/Strings.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using namespace Zenvar::Localization;
using namespace Zenvar::Localization::Testing;

namespace
{

TEST(StringKeyTable, FieldsAndTheShippedKeyTableAgreeByIndexAndByText)
{
    auto db = LocalizationDatabaseLoader::LoadDirectory(ShippedDirectory());
    const StringIndex& index = *db->Index();
    // This must stop the test on a mismatch, because the loop below reads the key table at the
    // fields' positions and could run past a shorter table.
    ASSERT_EQ(index.KeyCount(), Strings::FieldCount);
    EXPECT_EQ(Strings::FieldCount, 1887);
    struct Case
    {
        LocalizedString field;
        int32_t index;
        const char* key;
    };
    // The field names avoid C++ keywords while the keys keep their own text: delete_ stands for
    // "delete" and or_ for "or", but the key of _new does contain the underscore. The first row
    // has index 0 and the last 1886, one less than the number of fields, so a shift anywhere in
    // the order shows up. The row for ok takes its index from the field and so checks only the
    // text.
    for (const Case& c :
         {Case{Strings::navigation_back, 0, "navigation_back"}, Case{Strings::_new, 194, "_new"},
          Case{Strings::delete_, 473, "delete"}, Case{Strings::just_now, 508, "just_now"},
          Case{Strings::or_, 780, "or"}, Case{Strings::ok, Strings::ok.Index(), "ok"},
          Case{Strings::num_days_ago, 1862, "num_days_ago"},
          Case{Strings::num_hours_ago, 1863, "num_hours_ago"},
          Case{Strings::num_minutes_ago, 1864, "num_minutes_ago"},
          Case{Strings::num_weeks_ago, 1865, "num_weeks_ago"},
          Case{Strings::num_years_ago, 1866, "num_years_ago"},
          Case{Strings::num_sky_pass_stars, 1886, "num_sky_pass_stars"}})
    {
        EXPECT_EQ(c.field.Index(), c.index) << c.key;
        EXPECT_EQ(index[c.field.Index()], c.key);
    }
}

TEST(StringKeyTable, TheShippedEnglishTableHasATextForEveryKey)
{
    // The capture has to exist before the load, since the missing-text warnings it counts are
    // raised while the files are read.
    Zenvar::Testing::LogCapture log;
    auto db = LocalizationDatabaseLoader::LoadDirectory(ShippedDirectory());
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
    // The language is loaded before the jump table is read; the slots are then counted by their
    // Found flag.
    db->Load("en");
    size_t found = 0;
    for (const auto& slot : db->JumpTable())
        found += slot.Found ? 1 : 0;
    // The same number as the field count in the test above; a new key changes both.
    EXPECT_EQ(found, 1887u);
    EXPECT_EQ(db->DefaultLanguage()->Code(), "en");
    EXPECT_EQ(db->DefaultLanguage()->Strings()->SystemLanguage(), SystemLanguage::English);
}

TEST(StringKeyTable, FormattingAFieldGivesItsKeysTextInTheCurrentLanguage)
{
    Zenvar::Testing::EngineHarness harness;
    PinnedCulture culture;
    {
        // The inner block ends the English localization before the German one is created, so the
        // two do not overlap.
        LoadedLocalization localization(ShippedWith({}), "en");
        EXPECT_EQ(Strings::just_now.Format(), "just now");
        // Converting a field to a string gives the same kind of text as Format without parameters.
        EXPECT_EQ(std::string(Strings::navigation_back), "Back");
        EXPECT_EQ(Strings::num_minutes_ago.FormatPlural(1), "1 minute ago");
        // The count both chooses the form and fills {0}, grouped by the culture, so 1500 appears
        // as "1,500".
        EXPECT_EQ(Strings::num_minutes_ago.FormatPlural(1500), "1,500 minutes ago");
        EXPECT_EQ(Strings::x_amount_name.Format(LocalizedValue(3), "hats"), "x3 hats");
    }
    LoadedLocalization german(ShippedWith({{"de", LanguageFile("German", {{"just_now", "gerade eben"}})}}),
                              "de");
    EXPECT_EQ(Strings::just_now.Format(), "gerade eben");
    // The German file here has one text, so this key falls back to the English default.
    EXPECT_EQ(Strings::navigation_back.Format(), "Back");
}

// One broken set of files: the map goes from file name to content, and the label says what is
// wrong with it.
struct BadFiles
{
    const char* what;
    std::map<std::string, std::string> files;
};

class LoaderRefuses : public ::testing::TestWithParam<BadFiles>
{
};

TEST_P(LoaderRefuses, DamagedOrMalformedFilesWithAClearError)
{
    MemorySource source;
    source.files = GetParam().files;
    try
    {
        // Loading has to throw one of two types, depending on whether the data or a text's syntax
        // is at fault. Both must carry the "Localization: " prefix. An exception of another type
        // escapes the handlers and fails the test.
        LocalizationDatabaseLoader::Load(source);
        FAIL() << "loaded";
    }
    catch (const InvalidDataException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Localization: "), std::string::npos) << e.what();
    }
    catch (const FormatException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Localization: "), std::string::npos) << e.what();
    }
}

// The smallest working language file, with the single key "a". Rows that use it have their fault
// in the manifest.
const std::string en = R"({"systemLanguage": "English", "texts": {"a": "A"}})";

// Two rows show limits worth knowing. The size 4294967336 is 2 to the power of 32 plus 40, so a
// reader that cut it to 32 bits would see a harmless 40; it has to be checked at full width. The
// parameter {9} lies outside {0} to {4}, the five that a text can use.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderRefuses,
    ::testing::Values(
        BadFiles{"truncated manifest", {{"database.json", R"({"defaultLanguage": "en", "keys": [)"}}},
        BadFiles{"manifest not an object", {{"database.json", "[1, 2]"}, {"en.json", en}}},
        BadFiles{"no default language", {{"database.json", R"({"keys": ["a"]})"}, {"en.json", en}}},
        BadFiles{"a code that leaves the folder",
                 {{"database.json", R"({"defaultLanguage": "../en", "keys": ["a"]})"}, {"en.json", en}}},
        BadFiles{"a key that is not a text",
                 {{"database.json", R"({"defaultLanguage": "en", "keys": ["a", 3]})"}, {"en.json", en}}},
        BadFiles{"texts missing",
                 {{"database.json", R"({"defaultLanguage": "en"})"},
                  {"en.json", R"({"systemLanguage": "English"})"}}},
        BadFiles{"a text that is a number",
                 {{"database.json", R"({"defaultLanguage": "en"})"}, {"en.json", R"({"texts": {"a": 1}})"}}},
        BadFiles{"an empty plural list",
                 {{"database.json", R"({"defaultLanguage": "en"})"}, {"en.json", R"({"texts": {"a": []}})"}}},
        BadFiles{"a plural form that is not a text",
                 {{"database.json", R"({"defaultLanguage": "en"})"},
                  {"en.json", R"({"texts": {"a": ["x", null]}})"}}},
        BadFiles{"an unknown device language",
                 {{"database.json", R"({"defaultLanguage": "en"})"},
                  {"en.json", R"({"systemLanguage": "Klingon", "texts": {}})"}}},
        BadFiles{"a language without plural rule",
                 {{"database.json", R"({"defaultLanguage": "xx"})"}, {"xx.json", R"({"texts": {}})"}}},
        BadFiles{
            "a bad parameter",
            {{"database.json", R"({"defaultLanguage": "en"})"}, {"en.json", R"({"texts": {"a": "{9}"}})"}}},
        BadFiles{"an unknown style type",
                 {{"database.json", R"({"defaultLanguage": "en", "styles": {"a": [[{"type": "blink"}]]}})"},
                  {"en.json", en}}},
        BadFiles{"a colour that does not parse",
                 {{"database.json",
                   R"({"defaultLanguage": "en", "styles": {"a": [[{"type": "color", "value": "red"}]]}})"},
                  {"en.json", en}}},
        BadFiles{
            "a size out of range",
            {{"database.json",
              R"({"defaultLanguage": "en", "styles": {"a": [[{"type": "size", "value": 4294967336}]]}})"},
             {"en.json", en}}},
        BadFiles{"a link without target",
                 {{"database.json", R"({"defaultLanguage": "en", "styles": {"a": [[{"type": "link"}]]}})"},
                  {"en.json", en}}}));

TEST(LocalizationLoader, AMissingLanguageFileIsAnIoError)
{
    MemorySource source;
    // The manifest names "de" but no such file is supplied. An absent file gives an IOException,
    // which keeps it apart from the errors for damaged content.
    source.files["database.json"] = R"({"defaultLanguage": "en", "languages": ["de"]})";
    source.files["en.json"] = en;
    EXPECT_THROW(LocalizationDatabaseLoader::Load(source), IOException);
}

TEST(LocalizationLoader, AKeyTheDefaultLanguageLacksIsLogged)
{
    Zenvar::Testing::LogCapture log;
    MemorySource source;
    // Three keys are declared and the language file has a text for "a" only, so two are reported
    // and "b" is the first in manifest order. This is a log entry and not a failure: the load
    // still completes.
    source.files["database.json"] = R"({"defaultLanguage": "en", "keys": ["a", "b", "c"]})";
    source.files["en.json"] = en;
    LocalizationDatabaseLoader::Load(source);
    EXPECT_TRUE(
        log.Contains("Localization: 2 key(s) have no text in the default language 'en' (first: 'b')"));
}

TEST(LocalizationLoader, AFolderSourceReadsOnlyPlainFileNames)
{
    DirectoryLocalizationSource source(ShippedDirectory());
    // Separators of either kind, a parent reference and an empty name are refused as bad
    // arguments. A plain name that does not exist passes that check and fails as a read error
    // instead.
    for (const char* bad : {"../localization/en.json", "/etc/passwd", "..", "", "sub\\file"})
        EXPECT_THROW(source.ReadAllText(bad), ArgumentException) << bad;
    EXPECT_THROW(source.ReadAllText("missing.json"), IOException);
}

} // namespace
