/*
 * Tests lookup and formatting in a localization database built in memory from a JSON manifest and
 * a JSON table per language. The fixture builds the database without loading it; a test then calls
 * Load with a language code, and only from then on do key indices give text. A text comes from the
 * current language's table, else from the default English one, else it is empty. The tests after
 * the fixture's main group use the shipped key table for keys added at run time, and construct
 * Language objects directly to check code matching and the culture each one needs.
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

// Fills the slots a call has no value for: Format is called with five values, FormatPlural with a
// count and four more.
const LocalizedValue& N = LocalizedValue::None();

// A small key table with English as the default language and German, Brazilian
// Portuguese and Russian tables that each lack some keys.
Json Manifest()
{
    // The order of "keys" gives the indices, so "hello" is 0 and "apples" is 1, which some tests
    // use directly. In "styles" a key has one inner array per marker number, counted from 1, and
    // each inner array lists the tags for that range. An empty inner array, as for the second
    // range of "sized_link", means no tags.
    return Json{{"defaultLanguage", "en"},
                {"languages", {"de", "pt-BR", "ru"}},
                {"keys",
                 {"hello", "apples", "only_english", "styled", "two_styles", "sized_link", "unstyled_marker",
                  "zero_marker", "beyond", "nobody_has_it"}},
                {"styles",
                 {{"styled", Json::array({Json::array({{{"type", "bold"}}}),
                                          Json::array({{{"type", "color"}, {"value", "#FF0000"}}})})},
                  {"two_styles", Json::array({Json::array({{{"type", "bold"}}, {{"type", "italic"}}})})},
                  {"sized_link", Json::array({Json::array({{{"type", "size"}, {"value", 40}},
                                                           {{"type", "link"}, {"value", "room:42"}}}),
                                              Json::array()})},
                  {"beyond", Json::array({Json::array({{{"type", "bold"}}})})}}}};
}

// A text with plural forms is an array in the order of its language's plural rule: two forms for
// English and German, three for Russian. The marker texts are only in English, and "beyond" uses
// marker 2 although its style has a single range.
std::map<std::string, Json> Tables()
{
    return {
        {"en", LanguageFile("English", {{"hello", "Hello {0}"},
                                        {"apples", Json::array({"{0} apple", "{0} apples"})},
                                        {"only_english", Json::array({"{0} thing", "{0} things"})},
                                        {"styled", "Tap <1>here</1> or <2>there</2>"},
                                        {"two_styles", "<1>both</1>"},
                                        {"sized_link", "<1>go</1> <2>plain</2>"},
                                        {"unstyled_marker", "<1>x</1>"},
                                        {"zero_marker", "<0>x</0>"},
                                        {"beyond", "<1>a</1><2>b</2>"}})},
        {"de", LanguageFile("German",
                            {{"hello", "Hallo {0}"}, {"apples", Json::array({"{0} Apfel", "{0} Äpfel"})}})},
        {"pt-BR", LanguageFile("Portuguese", {{"hello", "Olá {0}"}})},
        {"ru", LanguageFile("Russian", {{"hello", "Привет {0}"},
                                        {"apples", Json::array({"{0} яблоко", "{0} яблока", "{0} яблок"})}})},
    };
}

// Each test gets its own database, not yet loaded, so a test must call Load before it uses Key,
// Text or Plural.
class LocalizationDatabaseTest : public ::testing::Test
{
protected:
    // The fixture's "nobody_has_it" is logged as missing from English on every build.
    Zenvar::Testing::LogCapture log;
    // Must stay below log: members are initialised in declaration order, and the capture has to
    // exist before the build writes its message.
    std::shared_ptr<LocalizationDatabase> db = BuildDatabase(Manifest(), Tables());
    PinnedCulture culture{"en-US"};

    // The false argument keeps a missing key from getting a placeholder. A miss marks the test as
    // failed but does not stop it, so the caller goes on with a handle that formats as empty text.
    LocalizedString Key(const std::string& key)
    {
        LocalizedString s;
        EXPECT_TRUE(db->TryGetString(key, s, false)) << key;
        return s;
    }
    std::string Text(const std::string& key, const LocalizedValue& p1 = N)
    {
        return db->Format(Key(key), p1, N, N, N, N);
    }
    // The count both picks the plural form and fills {0}: 3 with the German "apples" picks "{0}
    // Äpfel" and gives "3 Äpfel".
    std::string Plural(const std::string& key, double n) { return db->FormatPlural(Key(key), n, N, N, N, N); }
};

TEST_F(LocalizationDatabaseTest, LanguagesListTheDefaultFirstThenTheTablesInOrder)
{
    db->Load("en");
    ASSERT_EQ(db->Languages().size(), 4u);
    std::vector<std::string> codes;
    for (const auto& language : db->Languages())
        codes.push_back(language->Code());
    // Codes are lower-cased, so the manifest's "pt-BR" becomes "pt-br", while Name below keeps the
    // manifest's spelling.
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "pt-br", "ru"}));
    EXPECT_EQ(db->Languages()[0], db->DefaultLanguage());
    EXPECT_EQ(db->Languages()[2]->Name(), "pt-BR");
    EXPECT_EQ(db->Languages()[2]->DisplayName(), "português");
    EXPECT_EQ(db->Languages()[0]->DisplayName(), "English");
    // The bare code "de" still gets a culture with a region.
    EXPECT_EQ(db->Languages()[1]->Culture().Name(), "de-DE");
}

TEST_F(LocalizationDatabaseTest, FindLanguageMatchesTheLowerCasedCodeElseGivesTheDefault)
{
    db->Load("en");
    struct Case
    {
        const char* code;
        const char* found;
    };
    // The whole code has to match: "pt" does not find "pt-br" and ends at the default.
    for (const Case& c : {Case{"PT-BR", "pt-br"}, Case{"de", "de"}, Case{"RU", "ru"}, Case{"pt", "en"},
                          Case{"fr", "en"}, Case{"", "en"}})
        EXPECT_EQ(db->FindLanguage(c.code)->Code(), c.found) << c.code;
}

TEST_F(LocalizationDatabaseTest, TheCurrentLanguageRendersItsOwnTextsAndFallsBackPerKey)
{
    db->Load("de");
    EXPECT_EQ(db->Language()->Code(), "de");
    EXPECT_EQ(Text("hello", "Ana"), "Hallo Ana");
    EXPECT_EQ(Plural("apples", 1), "1 Apfel");
    EXPECT_EQ(Plural("apples", 3), "3 Äpfel");
    // Only in English: English text in English plural forms.
    EXPECT_EQ(Plural("only_english", 1), "1 thing");
    // The jump table is indexed by key index, and an entry's Table is the string table its text
    // comes from, here the English one although German is loaded.
    EXPECT_EQ(db->JumpTable()[static_cast<size_t>(Key("only_english").Index())].Table,
              db->DefaultLanguage()->Strings().get());
}

TEST_F(LocalizationDatabaseTest, AFallbackTextUsesTheDefaultLanguagesPluralRule)
{
    // English has two forms; the Russian rule would answer 2 for 5 and fall back to
    // the first form, giving "5 thing".
    db->Load("ru");
    EXPECT_EQ(Plural("only_english", 5), "5 things");
    // The last digit alone does not decide the Russian form: 21 takes the first, but 11, which
    // also ends in 1, takes the third.
    EXPECT_EQ(Plural("apples", 21), "21 яблоко");
    EXPECT_EQ(Plural("apples", 3), "3 яблока");
    EXPECT_EQ(Plural("apples", 11), "11 яблок");
}

TEST_F(LocalizationDatabaseTest, AnUnknownCodeLoadsTheDefaultLanguage)
{
    db->Load("xx-YY");
    EXPECT_EQ(db->Language()->Code(), "en");
    EXPECT_EQ(Text("hello", "Ana"), "Hello Ana");
}

TEST_F(LocalizationDatabaseTest, AKeyThatNoTableHasFormatsAsTheEmptyString)
{
    db->Load("de");
    EXPECT_EQ(Text("nobody_has_it"), "");
    // The key itself resolves, since it is in the key table; it is the jump table entry that
    // records the lack of a text.
    EXPECT_FALSE(db->JumpTable()[static_cast<size_t>(Key("nobody_has_it").Index())].Found);
}

struct StyleCase
{
    const char* key;
    const char* expected;
};

class StyledTexts : public LocalizationDatabaseTest, public ::testing::WithParamInterface<StyleCase>
{
};

TEST_P(StyledTexts, MarkersBecomeTheKeysTags)
{
    // German has none of these keys, so the texts fall back to English, while the styles belong to
    // the key and apply whatever table the text came from.
    db->Load("de");
    EXPECT_EQ(Text(GetParam().key), GetParam().expected);
}

// Marker <1> takes the key's first style array and <2> the second, so "styled" gets bold and then
// colour. The colour #FF0000 gains a full alpha and comes out as #FF0000FF. In "sized_link" the
// second array is empty, so its markers vanish and "plain" stays bare.
INSTANTIATE_TEST_SUITE_P(Table, StyledTexts,
                         ::testing::Values(
                             // A bold range, then a pure red colour range.
                             StyleCase{"styled", "Tap <b>here</b> or <color=#FF0000FF>there</color>"},
                             // Two styles close in the order they opened.
                             StyleCase{"two_styles", "<b><i>both</b></i>"},
                             StyleCase{"sized_link", "<size=40><link=\"room:42\">go</size></link> plain"},
                             // No style entry, range number 0, a range number past the key's ranges: no tags.
                             StyleCase{"unstyled_marker", "x"}, StyleCase{"zero_marker", "x"},
                             StyleCase{"beyond", "<b>a</b>b"}));

TEST_F(LocalizationDatabaseTest, NoneAndEveryIndexOutsideALoadFormatAsTheEmptyString)
{
    // Before the first load no key resolves; the indices are those of the key table.
    const LocalizedString hello(0), apples(1);
    EXPECT_EQ(db->Format(hello, "A", N, N, N, N), "");
    EXPECT_EQ(db->FormatPlural(apples, 2, N, N, N, N), "");
    db->Load("en");
    EXPECT_EQ(db->Format(LocalizedString::None(), "A", N, N, N, N), "");
    EXPECT_EQ(db->FormatPlural(LocalizedString::None(), 2, N, N, N, N), "");
    EXPECT_EQ(db->Format(LocalizedString(999), "A", N, N, N, N), "");
    // The handle made before the load works now, because it carries only the index 0.
    EXPECT_EQ(db->Format(hello, "A", N, N, N, N), "Hello A");
    db->Unload();
    EXPECT_EQ(db->Format(hello, "A", N, N, N, N), "");
    EXPECT_EQ(db->Language(), nullptr);
    EXPECT_TRUE(db->Languages().empty());
}

TEST_F(LocalizationDatabaseTest, ALoadAfterUnloadRebuildsEverything)
{
    db->Load("de");
    auto firstDefault = db->DefaultLanguage();
    db->Unload();
    db->Load("ru");
    EXPECT_EQ(Text("hello", "Ира"), "Привет Ира");
    // Unloading drops the default language as well, so the second load makes a new object even
    // though English is the default both times.
    EXPECT_NE(db->DefaultLanguage(), firstDefault);
    EXPECT_EQ(db->Languages().size(), 4u);
}

TEST_F(LocalizationDatabaseTest, WithoutAKeyTableNothingIsBuiltAndEveryTextIsEmpty)
{
    Json manifest = Manifest();
    manifest.erase("keys");
    auto bare = BuildDatabase(manifest, Tables());
    bare->Load("de");
    // Load returns without an exception here, so IsLoaded is what tells a caller that nothing was
    // built.
    EXPECT_FALSE(bare->IsLoaded());
    EXPECT_EQ(bare->Language(), nullptr);
    EXPECT_EQ(bare->Format(LocalizedString(0), "A", N, N, N, N), "");
}

TEST_F(LocalizationDatabaseTest, ADuplicateKeyMapsToItsLastIndex)
{
    Json manifest = Manifest();
    // "hello" stands at index 0 and again at 2; the lookup gives 2.
    manifest["keys"] = {"hello", "apples", "hello"};
    auto dup = BuildDatabase(manifest, Tables());
    dup->Load("en");
    LocalizedString s;
    ASSERT_TRUE(dup->TryGetString("hello", s, false));
    EXPECT_EQ(s.Index(), 2);
}

TEST(LocalizationDatabaseRunTimeKeys, AMissingKeyGetsAPlaceholderIndexAfterTheKeyTable)
{
    auto db = ShippedWith({});
    db->Load("en");
    // The shipped keys take indices 0 to 1886, so the first placeholder gets 1887. This number and
    // the indices below must follow the shipped key table when keys are added or removed.
    ASSERT_EQ(db->Index()->KeyCount(), 1887);

    LocalizedString s;
    EXPECT_FALSE(db->TryGetString("shop_tab_summer", s, false));
    EXPECT_EQ(s, LocalizedString::None());

    // False here means that the key was not known before the call, not that the handle is
    // unusable. The next lookup of the same key returns true with the same index.
    EXPECT_FALSE(db->TryGetString("shop_tab_summer", s, true));
    EXPECT_EQ(s.Index(), 1887);
    // A placeholder's text is its key in upper case between underscores, and parameters and counts
    // leave it unchanged.
    EXPECT_EQ(db->Format(s, "ignored", N, N, N, N), "_SHOP_TAB_SUMMER_");
    EXPECT_EQ(db->FormatPlural(s, 3, N, N, N, N), "_SHOP_TAB_SUMMER_");

    LocalizedString again;
    EXPECT_TRUE(db->TryGetString("shop_tab_summer", again, true));
    EXPECT_EQ(again.Index(), 1887);
    EXPECT_FALSE(db->TryGetString("straße", again, true));
    EXPECT_EQ(again.Index(), 1888);
    EXPECT_EQ(db->Format(again, N, N, N, N, N), "_STRASSE_");

    // A reload starts the placeholders again.
    db->Unload();
    db->Load("en");
    EXPECT_FALSE(db->TryGetString("shop_tab_summer", s, false));
}

TEST(Language, CompareLanguageCodeMatchesTheCodeOrItsRegion)
{
    auto table = [](const std::string& name)
    { return StringTable::Create(name, SystemLanguage::Unknown, {}, {}, {}, {}, false); };
    Language brazil(table("strings-pt-BR"));
    Language english(table("strings-en"));
    struct Case
    {
        const Language* language;
        const char* code;
        bool match;
    };
    // A region match accepts a longer code that starts with the region, so "BR-xx" matches
    // "pt-br". The language part alone does not match, and "en-US" misses "en", which has no
    // region.
    for (const Case& c :
         {Case{&brazil, "PT-BR", true}, Case{&brazil, "pt-br", true}, Case{&brazil, "br", true},
          Case{&brazil, "BR-xx", true}, Case{&brazil, "pt", false}, Case{&english, "en", true},
          Case{&english, "EN", true}, Case{&english, "en-US", false}, Case{&english, "us", false}})
        EXPECT_EQ(c.language->CompareLanguageCode(c.code), c.match) << c.language->Code() << " vs " << c.code;
}

TEST(Language, ACodeWithoutACultureFailsWithItsFirstTwoCharacters)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    // "en" has a plural rule, so only the missing "-" makes it fail.
    for (const Case& c : {Case{"en", "Missing culture for language code '?\?'"},
                          Case{"strings-ssy", "Missing culture for language code 'ss'"}})
    {
        auto table = StringTable::Create(c.name, SystemLanguage::Unknown, {}, {}, {}, {}, false);
        // A try block rather than EXPECT_THROW, because the message is compared too. FAIL is
        // reached only if the constructor does not throw.
        try
        {
            Language language(table);
            FAIL() << c.name;
        }
        catch (const InvalidOperationException& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(LocalizationDatabaseTest, LoadingFailsWhenATablesCodeHasNoCulture)
{
    Json manifest = Manifest();
    manifest["languages"] = {"de", "ssy"};
    auto tables = Tables();
    tables["ssy"] = LanguageFile("Unknown", {{"hello", "?"}});
    auto broken = BuildDatabase(manifest, tables);
    // The build above succeeds and "de" has a culture, yet the load throws: Load sets up the other
    // listed languages too, not just the requested one.
    EXPECT_THROW(broken->Load("de"), InvalidOperationException);
}

} // namespace
