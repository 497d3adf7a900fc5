/*
 * Tests path resolution, the built-in archive, cached files, text assets, folder configuration and
 * the folder packer against real temporary folders. The fixture packs a content folder into an
 * archive in the streaming folder. Load then binds a file manager, which copies that archive into
 * the cache folder and serves built-in paths from it. Folder paths and asset keys are static
 * state, so they are set before a load and cleared afterwards. Asynchronous work is waited for by
 * stepping the harness.
 */
#include "AssetTestSupport.h"

#include "FolderPacker.h"
#include "assets/AppFolders.h"
#include "assets/FileManager.h"
#include "assets/FileNotFoundException.h"
#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "core/StreamExtensions.h"

#include <fstream>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;

namespace
{

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both paths must be set before Load, because binding copies the archive from the
        // streaming folder to the cache folder.
        AppFolders::SetTemporaryCachePath(cache.Path().string());
        AppFolders::SetStreamingAssetsPath(streaming.Path().string());
        Addressables::ResetExceptionHandler();
        content.Write("cdn/emote/wave.json", Bytes(R"({"frames":3})"));
        content.Write("crews/flags/base.vec", Bytes("<svg/>"));
        Pack();
    }

    void TearDown() override
    {
        // Null when a test never called Load or has reset the manager itself.
        if (manager)
            manager->Unbind();
        AppFolders::SetTemporaryCachePath("");
        AppFolders::SetStreamingAssetsPath("");
        Addressables::SetKeys({});
        // A handler set by a test may capture that test's locals by reference, and those are gone
        // by now.
        Addressables::ResetExceptionHandler();
    }

    // Packs what the content folder holds now. A test that changes the content calls this again
    // before Load to see the change.
    void Pack()
    {
        Tools::PackFolder(content.Path(), streaming.Path() / "cdn.zvassets", Tools::PackOptions{});
    }

    // Binds a new file manager; true when its load succeeded.
    bool Load()
    {
        // The previous manager is unbound first, so that a test can load repeatedly with one
        // manager bound at a time.
        if (manager)
            manager->Unbind();
        manager = std::make_shared<FileManager>();
        // Shared with the callback, which fills it in. Until then the task is not valid, so the
        // wait asks for IsValid before IsCompleted.
        auto bind = std::make_shared<Task<>>();
        Async::Run(
            [m = manager, bind](const AsyncContext& ctx)
            {
                *bind = m->BindAsync(ctx);
                return *bind;
            });
        // A failed bind completes too, so this only proves that the load ended. The return value
        // tells whether it succeeded.
        EXPECT_TRUE(harness.StepUntil([&] { return bind->IsValid() && bind->IsCompleted(); }));
        return bind->IsCompletedSuccessfully();
    }

    Zenvar::Testing::EngineHarness harness;
    TempDirectory cache;
    TempDirectory streaming;
    TempDirectory content;
    // Declared last and therefore destroyed first, while the folders and the harness still exist.
    std::shared_ptr<FileManager> manager;
};

TEST_F(FileManagerTest, SchemesResolveToTheirRoots)
{
    struct Case
    {
        std::string path;
        FileProtocol protocol;
        std::string resolved;
    };
    std::vector<Case> cases = {
        {"cache:///cdn/avatar/a.zip", FileProtocol::None, cache.File("cdn/avatar/a.zip")},
        {"cache:///", FileProtocol::None, cache.Path().string() + "/"},
        {"builtin:///cdn/emote/wave.json", FileProtocol::Builtin, "cdn/emote/wave.json"},
        {"file:///C:/content/x.zip", FileProtocol::None, "C:/content/x.zip"},
        {"file:////var/data/x.zip", FileProtocol::None, "/var/data/x.zip"},
        {"relative/x.zip", FileProtocol::None, "relative/x.zip"},
        {"/var/data/x.zip", FileProtocol::None, "/var/data/x.zip"},
        {"cache:///a..b/c", FileProtocol::None, cache.File("a..b/c")},
    };
    for (auto& c : cases)
    {
        auto parsed = FileManager::ParsePath(c.path);
        EXPECT_EQ(parsed.Protocol, c.protocol) << c.path;
        EXPECT_EQ(parsed.Path, c.resolved) << c.path;
    }
}

// A rooted path is refused for a ".." segment at any depth and with either kind of slash, for an
// extra leading slash, and for a NUL character. Reading, creating and deleting must refuse it in
// the same way as parsing does.
TEST_F(FileManagerTest, RootedPathsThatLeaveTheirRootAreRefused)
{
    struct Case
    {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"cache:///../secrets", "it contains '..'"},
        {"cache:///cdn/../../x", "it contains '..'"},
        {"cache:///cdn\\..\\x", "it contains '..'"},
        {"cache:///cdn/..", "it contains '..'"},
        {"cache:////etc/passwd", "it is absolute"},
        {std::string("cache:///a\0b", 12), "it contains a NUL character"},
        {"builtin:///../x", "it contains '..'"},
        {"builtin:////x", "it is absolute"},
    };
    for (auto& c : cases)
    {
        try
        {
            FileManager::ParsePath(c.path);
            ADD_FAILURE() << c.path;
        }
        catch (const ArgumentException& e)
        {
            EXPECT_NE(std::string(e.what()).find("is not inside its root: " + c.reason), std::string::npos)
                << e.what();
        }
    }
    // ParsePath is static and needs no manager, but the calls below do.
    ASSERT_TRUE(Load());
    EXPECT_THROW(manager->ReadAllBytes("cache:///../x"), ArgumentException);
    EXPECT_THROW(manager->Create("cache:///../x"), ArgumentException);
    EXPECT_THROW(manager->Delete("cache:///../x"), ArgumentException);
    try
    {
        FileManager::ParsePath(std::string("cache:///a\0b", 12));
    }
    catch (const ArgumentException& e)
    {
        // The NUL must appear as a backslash and a zero, because a raw one would cut the C string
        // short.
        EXPECT_STREQ(e.what(),
                     "The path 'cache:///a\\0b' is not inside its root: it contains a NUL character");
    }
}

TEST_F(FileManagerTest, TheBuiltInArchiveIsCopiedAtLoadAndServedByPathHash)
{
    ASSERT_TRUE(Load());
    // Binding also makes this manager the one that IFileManager lookups return. The cast makes
    // both sides pointers to the same base.
    EXPECT_EQ(&Module<>::Get<IFileManager>(), static_cast<IFileManager*>(manager.get()));
    EXPECT_TRUE(std::filesystem::exists(cache.File("cdn/cdn.zvassets")));
    // The measured time differs between runs, so only the start and the end of the log line are
    // compared.
    bool timed = false;
    for (auto& [type, line] : harness.Log().Lines())
        timed =
            timed || (type == Engine::LogType::Log && line.rfind("CDN: ", 0) == 0 && line.ends_with("ms"));
    EXPECT_TRUE(timed);
    EXPECT_EQ(manager->ReadAllText("builtin:///cdn/emote/wave.json"), R"({"frames":3})");
    auto stream = manager->OpenRead("builtin:///crews/flags/base.vec");
    EXPECT_EQ(StreamExtensions::ReadAllBytes(*stream, -1), Bytes("<svg/>"));
    // Opened without names, found by the hash of the path.
    auto builtin = manager->Builtin();
    // The entry has no name here, so the id must be computed from the same relative path that the
    // packer hashed.
    auto entry = builtin->TryGetEntry(ObjectId(HashBuilder::Hash("cdn/emote/wave.json")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name(), "");
    // The two files written in SetUp.
    EXPECT_EQ(builtin->Entries().size(), 2u);
}

// DoesExist is true even for a built-in path that the archive lacks, so only a read shows that the
// entry is missing. Creating, deleting and asking for the size are refused with a message of their
// own.
TEST_F(FileManagerTest, BuiltInPathsAreReadOnlyAndAlwaysExist)
{
    ASSERT_TRUE(Load());
    try
    {
        manager->ReadAllBytes("builtin:///cdn/none.json");
        ADD_FAILURE();
    }
    catch (const FileNotFoundException& e)
    {
        EXPECT_EQ(e.FileName(), "cdn/none.json");
        EXPECT_STREQ(e.what(), "Could not find file 'cdn/none.json'.");
    }
    EXPECT_TRUE(manager->DoesExist("builtin:///cdn/none.json"));
    struct Case
    {
        std::function<void()> call;
        std::string message;
    };
    std::vector<Case> cases = {
        {[&] { manager->Create("builtin:///cdn/x"); }, "Cannot create builtin files"},
        {[&] { manager->Delete("builtin:///cdn/emote/wave.json"); }, "Cannot delete builtin files"},
        {[&] { manager->GetFileSize("builtin:///cdn/emote/wave.json"); },
         "Cannot get the size of builtin files"},
    };
    for (auto& c : cases)
    {
        try
        {
            c.call();
            ADD_FAILURE() << c.message;
        }
        catch (const NotSupportedException& e)
        {
            // The message is a std::string, so this compares text and not pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A second load must replace the cached copy even though one already exists. When the source
// archive is gone, the load fails and the earlier copy is gone as well, so old content is not
// served in its place.
TEST_F(FileManagerTest, TheCopyIsRefreshedAtEveryLoadAndAFailedCopyFailsTheLoad)
{
    ASSERT_TRUE(Load());
    content.Write("cdn/emote/wave.json", Bytes("new"));
    Pack();
    ASSERT_TRUE(Load());
    EXPECT_EQ(manager->ReadAllText("builtin:///cdn/emote/wave.json"), "new");

    std::filesystem::remove(streaming.File("cdn.zvassets"));
    EXPECT_FALSE(Load());
    EXPECT_FALSE(std::filesystem::exists(cache.File("cdn/cdn.zvassets")));
    // Without an archive, built-in reads fail clearly.
    manager->Unbind();
    // Reset so that TearDown does not unbind it a second time.
    manager.reset();
    // This manager was never bound, so it has no archive to search and reports the file as not
    // found.
    FileManager unloaded;
    EXPECT_THROW(unloaded.ReadAllBytes("builtin:///cdn/emote/wave.json"), FileNotFoundException);
}

TEST_F(FileManagerTest, CacheFilesAreCreatedWithTheirFoldersReadSizedAndDeleted)
{
    ASSERT_TRUE(Load());
    {
        // Create also makes the missing parent folders. The stream is disposed before the size and
        // content are read back.
        auto out = manager->Create("cache:///cdn/deep/er/file.bin");
        out->Write(Bytes("12345"));
        out->Dispose();
    }
    EXPECT_TRUE(manager->DoesExist("cache:///cdn/deep/er/file.bin"));
    EXPECT_TRUE(manager->DoesExist("file:///" + cache.File("cdn/deep/er/file.bin")));
    // A folder does not count as an existing file, although Create has just made this one.
    EXPECT_FALSE(manager->DoesExist("cache:///cdn/deep"));
    EXPECT_EQ(manager->GetFileSize("cache:///cdn/deep/er/file.bin"), 5);
    EXPECT_EQ(manager->ReadAllBytes("cache:///cdn/deep/er/file.bin"), Bytes("12345"));
    {
        // Create truncates.
        auto out = manager->Create("cache:///cdn/deep/er/file.bin");
        // Replaces five bytes with one, so without truncation the file would read "x2345". Leaving
        // the scope, with no call to Dispose, must be enough for the byte to reach the file.
        out->Write(Bytes("x"));
    }
    EXPECT_EQ(manager->ReadAllText(cache.File("cdn/deep/er/file.bin")), "x");
    manager->Delete("cache:///cdn/deep/er/file.bin");
    EXPECT_FALSE(manager->DoesExist("cache:///cdn/deep/er/file.bin"));
    // Deleting a file that is already gone is not an error.
    EXPECT_NO_THROW(manager->Delete("cache:///cdn/deep/er/file.bin"));
    // An empty path has size 0, whereas a path to a missing file throws.
    EXPECT_EQ(manager->GetFileSize(""), 0);
    EXPECT_THROW(manager->GetFileSize("cache:///missing"), FileNotFoundException);
    EXPECT_THROW(manager->OpenRead("cache:///missing"), FileNotFoundException);
}

// To the caller both failures look alike, with the same exception type and message. They differ in
// the exception handler, which hears of a known key whose file is missing but not of a key that
// was never registered.
TEST_F(FileManagerTest, TextAssetsLoadByReferenceAndOnlyUnknownKeysStayQuiet)
{
    std::vector<std::string> reported;
    Addressables::SetExceptionHandler([&](std::exception_ptr e)
                                      { reported.push_back(DescribeException(e)); });
    content.Write("strings.json", Bytes("{}"));
    // "broken" is a registered key whose file is never written, while "unknown" is left out
    // altogether.
    Addressables::SetKeys({{"strings", content.File("strings.json")}, {"broken", content.File("none.json")}});
    ASSERT_TRUE(Load());

    auto read = manager->ReadAllTextAsync(AssetReference{"strings"});
    ASSERT_TRUE(harness.StepUntil([&] { return read.IsCompleted(); }));
    EXPECT_EQ(read.Result(), "{}");

    for (std::string key : {"unknown", "broken"})
    {
        auto failed = manager->ReadAllBytesAsync(AssetReference{key});
        ASSERT_TRUE(harness.StepUntil([&] { return failed.IsCompleted(); }));
        try
        {
            failed.Result();
            ADD_FAILURE();
        }
        catch (const FileNotFoundException& e)
        {
            EXPECT_STREQ(e.what(), "Failed to load asset reference");
        }
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].rfind("FileNotFoundException", 0), 0u) << reported[0];
}

// An absolute folder in the configuration is kept as it is. A relative one is joined to the
// resources folder, which is the parent of the config folder, so "streaming" ends up beside
// "config" and "ui". The text asset keys are registered by the same call.
TEST(AppFolders, ConfigurationSetsFoldersRelativeToTheResourcesFolder)
{
    TempDirectory resources;
    std::string config = R"({"temporaryCache": "/var/cache/zenvar-test", "streamingAssets": "streaming",
                             "textAssets": {"menu": "ui/menu.txt"}})";
    resources.Write("config/folders.json", std::vector<uint8_t>(config.begin(), config.end()));
    resources.Write("ui/menu.txt", {'m'});
    AppFolders::LoadConfiguration(resources.File("config/folders.json"));
    EXPECT_EQ(AppFolders::TemporaryCachePath(), "/var/cache/zenvar-test");
    EXPECT_EQ(AppFolders::StreamingAssetsPath(), resources.File("streaming"));
    Zenvar::Testing::EngineHarness harness;
    auto load = Addressables::LoadTextAssetAsync(AssetReference{"menu"});
    ASSERT_TRUE(harness.StepUntil([&] { return load.IsCompleted(); }));
    EXPECT_EQ(load.Result(), std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{'m'}));
    // There is no fixture to clean up here, so the test clears the static state itself. It also
    // keeps the last check from passing on the cache path set above.
    AppFolders::SetTemporaryCachePath("");
    AppFolders::SetStreamingAssetsPath("");
    Addressables::SetKeys({});
    // The repository's own configuration keeps the defaults.
    AppFolders::LoadConfiguration(std::string(ZENVAR_RESOURCES_DIR) + "/config/folders.json");
    EXPECT_NE(AppFolders::TemporaryCachePath(), "");
}

// Files and folders whose names begin with a dot are skipped, so two of the four files are packed.
// The entries come back in path order, although "b/two.txt" was written first.
TEST(FolderPacker, PacksEveryVisibleFileUnderItsPathHash)
{
    TempDirectory folder;
    TempDirectory out;
    folder.Write("b/two.txt", {'2'});
    folder.Write("a.txt", {'1'});
    folder.Write(".hidden/x", {'x'});
    folder.Write("b/.DS_Store", {'y'});
    Tools::PackOptions options;
    options.Compress = true;
    options.EntryType = AssetType::Json;
    EXPECT_EQ(Tools::PackFolder(folder.Path(), out.Path() / "p.zvassets", options), 2u);
    EXPECT_FALSE(std::filesystem::exists(out.File("p.zvassets.partial")));
    auto bundle = ArchiveBundle::Open(out.File("p.zvassets"), true);
    auto entries = bundle->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->Name(), "a.txt");
    EXPECT_EQ(entries[1]->Name(), "b/two.txt");
    EXPECT_EQ(entries[1]->Id(), ObjectId(HashBuilder::Hash("b/two.txt")));
    EXPECT_EQ(entries[1]->AssetType(), AssetType::Json);
    // The chunk header belongs to the archive's own entry type, hence the cast. A nonzero
    // compressed size shows that the Compress option took effect, even for a file of one byte.
    uint32_t compressed =
        std::dynamic_pointer_cast<ArchiveBundleEntry>(entries[1])->ChunkHeader().compressedSize;
    EXPECT_NE(compressed, 0u);
    auto stream = entries[1]->OpenRead();
    EXPECT_EQ(StreamExtensions::ReadAllBytes(*stream, -1), std::vector<uint8_t>{'2'});

    // The packer returns 2 for arguments it cannot use, here the type 300 and then a missing
    // output path, and 0 once it has packed the folder.
    EXPECT_EQ(Tools::RunPacker({"--type", "300", folder.Path().string(), out.File("q.zvassets")}), 2);
    EXPECT_EQ(Tools::RunPacker({folder.Path().string()}), 2);
    EXPECT_EQ(Tools::RunPacker({"--compress", folder.Path().string(), out.File("q.zvassets")}), 0);
    EXPECT_EQ(ArchiveBundle::Open(out.File("q.zvassets"), false)->Entries().size(), 2u);
}

} // namespace
