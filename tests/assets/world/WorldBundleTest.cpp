/*
 * Serves hand-built archives and JSON manifests from a loopback HTTP server and opens them through
 * the asset manager. The fixture binds an asset manager and then a tag manager, registers the
 * archive and world loaders, and answers requests from the `files` map, which tests extend with
 * Serve. Run and Open start an operation and step the engine harness until its task completes, so
 * test bodies look at finished tasks. The server's request list tells which bundles were fetched.
 * The tag tests make the tag manager current and follow lookups by name and bit and its reference
 * counts.
 */
#include "../downloads/DownloadFixture.h"

#include "assets/AppFolders.h"
#include "assets/ArchiveBundle.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/AssetLoadException.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypeRegistry.h"
#include "assets/world/TagManager.h"
#include "assets/world/WorldBundle.h"
#include "core/CoreExceptions.h"
#include "core/MemoryStream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace Zenvar::VirtualWorld::Testing
{
namespace
{

using Assets::AssetType;
using Reply = Zenvar::Testing::LoopbackHttpServer::Reply;
using Request = Zenvar::Testing::LoopbackHttpServer::Request;
using Zenvar::Downloads::Testing::TempFolder;

// A room asset that remembers the bundle its entry stood for.
class RoomLike final : public Assets::Asset
{
public:
    std::shared_ptr<Assets::Bundle> Opened;
};

void RegisterClasses()
{
    // SetUp calls this for every test while the type registry is static, so the flag keeps both
    // registrations to one per process.
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            Tag::RegisterAssetClass();
            Assets::AssetTypeRegistry::Register<RoomLike>(
                Assets::AssetAttribute{AssetType::Room, true}, {},
                [](std::shared_ptr<Assets::IBundleEntry> entry) -> Task<std::shared_ptr<Assets::Asset>>
                {
                    auto room = std::make_shared<RoomLike>();
                    // Keeping the entry's bundle lets a test compare it with what the world's own
                    // entry reports after the load.
                    room->Opened = entry->Bundle();
                    co_return room;
                });
        });
}

struct ArchiveFile
{
    std::string Id;
    std::string Name;
    std::string Text;
    AssetType Type;
};

// Builds an archive in memory and returns its bytes as a string, the form in which a reply body is
// stored in `files`.
std::string Archive(const std::vector<ArchiveFile>& files)
{
    MemoryStream stream;
    Assets::ArchiveBundleWriter writer(stream, AssetType::Unknown, 1, true);
    for (const auto& file : files)
        writer.WriteFile(
            file.Id, file.Name,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.Text.data()), file.Text.size()),
            file.Type, 1, false);
    // The writer is finished before the bytes are copied, so nothing it still had to write is left
    // out. The stream stays usable afterwards.
    writer.Dispose();
    auto bytes = stream.ToArray();
    return std::string(bytes.begin(), bytes.end());
}

// A manifest record for a room uses the room's object id as its name, which is how a lookup by id
// finds the bundle.
const std::string RoomA = "0000000000000000000a0001";
const std::string RoomB = "0000000000000000000a0002";
const std::string EnemyId = "0000000000000000000b0001";
const std::string GoalId = "0000000000000000000b0002";

class WorldBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses();
        AppFolders::SetTemporaryCachePath(cache.Path().string());
        manager = std::make_shared<Assets::AssetManager>();
        manager->SetName("AssetManager");
        tags = std::make_shared<TagManager>();
        tags->SetName("TagManager");
        auto bind = Async::Run(
            [m = manager, t = tags](const AsyncContext& ctx)
            {
                // The managers are parameters of a lambda without captures, so the coroutine frame
                // owns copies of them. Captures would live in the temporary closure, which is gone
                // once the coroutine first suspends.
                return [](std::shared_ptr<Assets::AssetManager> m, std::shared_ptr<TagManager> t,
                          AsyncContext ctx) -> Task<>
                {
                    auto first = m->BindAsync(ctx);
                    co_await first;
                    // The tag manager is bound only after the asset manager's bind has ended.
                    auto second = t->BindAsync(ctx);
                    co_await second;
                }(m, t, ctx);
            });
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(harness.RunUntilComplete(bind));
        Assets::ArchiveBundle::RegisterLoader(*manager);
        WorldBundle::RegisterLoader(*manager);

        files["/worlds/castle.zvassets"] =
            Archive({{EnemyId, "tags/enemy.tag", R"({"value": 5})", AssetType::Tag},
                     {GoalId, "tags/goal", "{}", AssetType::Tag}});
        files["/rooms/a.zvassets"] =
            Archive({{"00000000000000000000aa01", "a.txt", "room a", AssetType::Json}});
        files["/rooms/b.zvassets"] =
            Archive({{"00000000000000000000bb01", "b.txt", "room b", AssetType::Json}});
        server.SetHandler(
            [this](const Request& request)
            {
                // Serve changes the map under the same lock, so a test can add a file while the
                // server is running.
                std::lock_guard lock(filesLock);
                auto it = files.find(request.Target);
                // A target that was not served gets a 404, which is how a test makes a bundle fail
                // to open.
                if (it == files.end())
                    return Reply{404, "", {}, std::nullopt};
                return Reply{200, it->second, {}, std::nullopt};
            });
    }

    void TearDown() override
    {
        // The permission is static and would otherwise carry over from a test that allowed local
        // worlds to the next one.
        WorldBundle::SetLocalWorldsAllowed(false);
        // Tests that unbind the tag manager themselves reset the pointer, so it can be null here.
        // Tags go before the asset manager, the reverse of the binding order.
        if (tags)
            tags->Unbind();
        if (manager)
            manager->Unbind();
        harness.Step(2);
        AppFolders::SetTemporaryCachePath("");
    }

    void Serve(const std::string& target, std::string body)
    {
        std::lock_guard lock(filesLock);
        files[target] = std::move(body);
    }

    // Each record is name, URL and type number; the tests use 1 for the world's own bundle and 2
    // for a room. The md5hash text is no digest, yet worlds described this way open, so the field
    // need not match the archive.
    std::string Manifest(const std::vector<std::tuple<std::string, std::string, int>>& records) const
    {
        nlohmann::json bundles = nlohmann::json::array();
        for (const auto& [name, url, type] : records)
            bundles.push_back({{"name", name}, {"md5hash", "not checked"}, {"url", url}, {"type", type}});
        return nlohmann::json{{"version", 3}, {"bundles", bundles}}.dump();
    }

    // Runs `f` as an operation until its task ends.
    template <class F> auto Run(F f) -> decltype(f())
    {
        // The operation starts on a later frame than this call, so a shared slot carries the typed
        // task out of it.
        auto slot = std::make_shared<decltype(f())>();
        Async::Run(
            [f = std::move(f), slot]()
            {
                *slot = f();
                // Returning the same task untyped makes the operation last as long as the work
                // does.
                return Task<>(*slot);
            });
        // The slot holds an invalid task until the operation has started, so validity is tested
        // first. A failed task counts as completed too; its exception reaches the caller through
        // Result().
        EXPECT_TRUE(harness.StepUntil([&] { return slot->IsValid() && slot->IsCompleted(); }));
        return *slot;
    }

    // The same call opens .json manifests as worlds and .zvassets files as plain archives, through
    // the loaders registered in SetUp.
    Task<std::shared_ptr<Assets::Bundle>> Open(const std::string& url)
    {
        return Run([m = manager, url] { return m->LoadBundleAsync(url); });
    }

    size_t RequestsFor(const std::string& target) const
    {
        size_t count = 0;
        for (const auto& request : server.Requests())
            count += request.Target == target ? 1 : 0;
        return count;
    }

    // Declared first, so the engine harness exists before the other members and is destroyed after
    // them.
    Zenvar::Testing::EngineHarness harness;
    TempFolder cache;
    Zenvar::Testing::LoopbackHttpServer server;
    std::mutex filesLock;
    std::map<std::string, std::string> files;
    std::shared_ptr<Assets::AssetManager> manager;
    std::shared_ptr<TagManager> tags;
};

TEST_F(WorldBundleTest, FurtherBundlesAreFetchedOnlyWhenAnAssetInThemIsAskedFor)
{
    Serve("/worlds/castle.json", Manifest({{"castle", server.Url("/worlds/castle.zvassets"), 1},
                                           {RoomA, server.Url("/rooms/a.zvassets"), 2},
                                           {RoomB, server.Url("/rooms/b.zvassets"), 2}}));
    auto open = Open(server.Url("/worlds/castle.json"));
    ASSERT_TRUE(open.IsCompletedSuccessfully()) << DescribeException(open.Exception());
    auto world = std::dynamic_pointer_cast<WorldBundle>(open.Result());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RequestsFor("/worlds/castle.zvassets"), 1u);
    EXPECT_EQ(RequestsFor("/rooms/a.zvassets"), 0u);
    EXPECT_EQ(RequestsFor("/rooms/b.zvassets"), 0u);

    // Only the world bundle's own entries are listed; further bundles are found by id.
    auto entries = world->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->Name(), "tags/enemy.tag");
    // An id found neither in the world's archive nor in the manifest gives null, not an exception.
    EXPECT_EQ(world->TryGetEntry(ObjectId("00000000000000000000ffff")), nullptr);
    // This entry is built from the manifest record alone. With nothing downloaded yet it has size
    // 0, no bundle and no readable content.
    auto remote = world->TryGetEntry(ObjectId(RoomA));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Name(), RoomA);
    EXPECT_EQ(remote->Id(), ObjectId(RoomA));
    EXPECT_EQ(remote->AssetType(), AssetType::Room);
    EXPECT_EQ(remote->AssetVersion(), 1u);
    EXPECT_EQ(remote->Size(), 0u);
    EXPECT_EQ(remote->Bundle(), nullptr);
    EXPECT_THROW(remote->OpenRead(), NotImplementedException);

    auto load = Run([m = manager] { return m->LoadAssetAsync<RoomLike>(ObjectId(RoomA)); });
    ASSERT_TRUE(load.IsCompletedSuccessfully()) << DescribeException(load.Exception());
    auto room = load.Result();
    ASSERT_NE(room->Opened, nullptr);
    // This id exists in a.zvassets alone, so finding it proves which archive was opened.
    EXPECT_NE(room->Opened->TryGetEntry(ObjectId("00000000000000000000aa01")), nullptr);
    // The entry obtained before the load now returns the opened bundle, so callers that kept it
    // need not look it up again.
    EXPECT_EQ(remote->Bundle(), room->Opened);
    EXPECT_EQ(RequestsFor("/rooms/a.zvassets"), 1u);
    EXPECT_EQ(RequestsFor("/rooms/b.zvassets"), 0u);
    room->Dispose();

    // Opening the same manifest again finds the open world.
    auto again = Open(server.Url("/worlds/castle.json"));
    // The pointers are compared, so a second world with equal content would fail here.
    EXPECT_EQ(again.Result(), world);
}

TEST_F(WorldBundleTest, AFurtherBundleThatFailsToOpenIsTriedAgainOnTheNextUse)
{
    Serve("/worlds/late.json", Manifest({{"late", server.Url("/worlds/castle.zvassets"), 1},
                                         {RoomA, server.Url("/rooms/late.zvassets"), 2}}));
    // The world opens although its room archive would answer 404, because that archive is not
    // requested yet.
    ASSERT_TRUE(Open(server.Url("/worlds/late.json")).IsCompletedSuccessfully());
    auto failed = Run([m = manager] { return m->LoadAssetAsync<RoomLike>(ObjectId(RoomA)); });
    EXPECT_THROW(failed.Result(), Assets::AssetLoadException);

    // The same target now has content. The second load succeeds only if the first failure was not
    // remembered.
    Serve("/rooms/late.zvassets", files["/rooms/a.zvassets"]);
    auto later = Run([m = manager] { return m->LoadAssetAsync<RoomLike>(ObjectId(RoomA)); });
    ASSERT_TRUE(later.IsCompletedSuccessfully()) << DescribeException(later.Exception());
    EXPECT_NE(later.Result()->Opened, nullptr);
    later.Result()->Dispose();
}

TEST_F(WorldBundleTest, AManifestWithoutAWorldRecordFailsNamingItsUrl)
{
    // Two ways to lack a usable world record: the only record is a room, or the type 1 record has
    // an empty name. A valid URL does not make up for the empty name.
    for (const auto& [target, manifest] : std::vector<std::pair<std::string, std::string>>{
             {"/worlds/none.json", Manifest({{RoomA, server.Url("/rooms/a.zvassets"), 2}})},
             {"/worlds/unnamed.json", Manifest({{"", server.Url("/worlds/castle.zvassets"), 1}})}})
    {
        Serve(target, manifest);
        std::string url = server.Url(target);
        auto open = Open(url);
        try
        {
            open.Result();
            // Reached only if Result() did not throw. The message check below expects the
            // manifest's URL, not that of a bundle it lists.
            ADD_FAILURE() << target;
        }
        catch (const Assets::AssetLoadException& e)
        {
            EXPECT_EQ(e.Message(), "failed to load asset '" + url + "' of type 'World'");
        }
    }
}

TEST_F(WorldBundleTest, OnlyHttpAndHttpsComeFromTheNetwork)
{
    // A downloaded manifest that names a local file as a bundle is refused.
    TempFolder local;
    // This is a copy of an archive that opens over HTTP, so the refusal comes from where it lies
    // and not from its content.
    local.Write("evil.zvassets", files["/worlds/castle.zvassets"]);
    std::string localUrl = "file:///" + (local.Path() / "evil.zvassets").string();
    Serve("/worlds/evil.json",
          Manifest({{"evil", localUrl, 1}, {RoomA, server.Url("/rooms/a.zvassets"), 2}}));
    EXPECT_THROW(Open(server.Url("/worlds/evil.json")).Result(), ArgumentException);
    // Here the world bundle's URL is acceptable and the room's is not. The request count of 0
    // below shows that all records are checked before the first bundle is fetched.
    Serve("/worlds/evil2.json",
          Manifest({{"w", server.Url("/worlds/castle.zvassets"), 1}, {RoomA, localUrl, 2}}));
    EXPECT_THROW(Open(server.Url("/worlds/evil2.json")).Result(), ArgumentException);
    EXPECT_EQ(RequestsFor("/worlds/castle.zvassets"), 0u);

    // Local manifests are opened only when the application allows local worlds.
    local.Write("world.json", Manifest({{"w", localUrl, 1}}));
    std::string manifestUrl = "file:///" + (local.Path() / "world.json").string();
    EXPECT_THROW(Open(manifestUrl).Result(), ArgumentException);
    // Calls the loader directly instead of going through the asset manager, so the refusal of
    // another scheme is the loader's own. The current context is read inside the operation that
    // Run starts.
    auto direct =
        Run([] { return WorldBundle::LoadAsync(AsyncContext::Current(), "ftp://host/world.json"); });
    EXPECT_THROW(direct.Result(), ArgumentException);

    WorldBundle::SetLocalWorldsAllowed(true);
    size_t before = server.Requests().size();
    auto open = Open(manifestUrl);
    ASSERT_TRUE(open.IsCompletedSuccessfully()) << DescribeException(open.Exception());
    // The manifest and the archive it names are both read from disk, so the server sees no new
    // request.
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_EQ(open.Result()->Entries().size(), 2u);
}

TEST_F(WorldBundleTest, ManifestsOfTheWrongShapeAreClearErrors)
{
    struct Case
    {
        const char* json;
        bool valid;
    };
    // Absent fields, extra keys and a number written as a string are accepted; a wrong container,
    // a type of 300 or an array at the top is not. An empty object parses, since the need for a
    // world record is enforced when the world is opened.
    const Case cases[] = {
        {R"({"version":1,"bundles":[{"name":"w","url":"http://x/w.zvassets","type":1}]})", true},
        {R"({"bundles":[{"name":"w","type":"1"}],"extra":true})", true},
        {R"({})", true},
        {R"({"bundles":5})", false},
        {R"({"bundles":[3]})", false},
        {R"({"bundles":[{"type":300}]})", false},
        {R"({"bundles":[{"type":{}}]})", false},
        {R"([])", false},
    };
    for (const auto& c : cases)
    {
        if (c.valid)
            EXPECT_NO_THROW(WorldManifest::Parse(c.json)) << c.json;
        else
            EXPECT_THROW(WorldManifest::Parse(c.json), InvalidDataException) << c.json;
    }
    auto manifest =
        WorldManifest::Parse(R"({"version":4,"bundles":[{"name":"a","md5hash":"m","url":"u","type":2}]})");
    EXPECT_EQ(manifest.Version, 4);
    ASSERT_EQ(manifest.Bundles.size(), 1u);
    EXPECT_EQ(manifest.Bundles[0].Name, "a");
    EXPECT_EQ(manifest.Bundles[0].Md5Hash, "m");
    EXPECT_EQ(manifest.Bundles[0].Url, "u");
    EXPECT_EQ(manifest.Bundles[0].Type, AssetType::Room);
    EXPECT_TRUE(manifest.Bundles[0].IsValid());
}

TEST_F(WorldBundleTest, TagsAreRegisteredByNameAndBit)
{
    ASSERT_TRUE(Open(server.Url("/worlds/castle.zvassets")).IsCompletedSuccessfully());
    // Opening the archive makes its tags loadable but does not register them; that happens in
    // MakeCurrentAsync.
    EXPECT_EQ(tags->GetTag("enemy.tag"), nullptr);
    auto current = Run([t = tags] { return t->MakeCurrentAsync(AsyncContext::Current(), nullptr); });
    ASSERT_TRUE(current.IsCompletedSuccessfully()) << DescribeException(current.Exception());

    // The registered name is the part of the entry name after the last slash, extension included:
    // "tags/enemy.tag" becomes "enemy.tag".
    auto enemy = tags->GetTag("enemy.tag");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->Value(), 5);
    // The mask is 1 shifted left by the value: 1 << 5 = 32.
    EXPECT_EQ(enemy->Mask(), 32u);
    EXPECT_EQ(tags->GetTag(5), enemy);
    auto goal = tags->GetTag("goal");
    ASSERT_NE(goal, nullptr);
    // The goal tag's JSON is an empty object, so its value falls back to 0 and its mask is 1 << 0
    // = 1.
    EXPECT_EQ(goal->Value(), 0);
    EXPECT_EQ(goal->Mask(), 1u);
    // The list is ordered by bit, so goal at 0 comes before enemy at 5 although the archive lists
    // enemy first.
    EXPECT_EQ(tags->GetTags(), (std::vector<std::shared_ptr<Tag>>{goal, enemy}));
    // A free bit within 0 to 63 gives null, while a number outside that range throws.
    EXPECT_EQ(tags->GetTag(1), nullptr);
    EXPECT_THROW(tags->GetTag(64), IndexOutOfRangeException);
    EXPECT_THROW(tags->GetTag(-1), IndexOutOfRangeException);
    EXPECT_THROW(tags->CreateTag(), NotImplementedException);
    EXPECT_EQ(enemy->Refs(), 1);

    // Unbinding returns the registry's one reference. The local shared pointer keeps the tag
    // readable for the check.
    tags->Unbind();
    EXPECT_EQ(enemy->Refs(), 0);
    // Keeps TearDown from unbinding a second time.
    tags.reset();
}

TEST_F(WorldBundleTest, TheLaterTagOfANameWinsAndDisplacedTagsStillGiveTheirReferenceBack)
{
    // The first two tags share the name "door" and the last two share bit 9. The name ends up with
    // b/door and the bit with c/lamp, so a/door is reachable only by bit 3 and b/door only by
    // name.
    Serve("/tags/more.zvassets",
          Archive({{"0000000000000000000c0001", "a/door", R"({"value": 3})", AssetType::Tag},
                   {"0000000000000000000c0002", "b/door", R"({"value": 9})", AssetType::Tag},
                   {"0000000000000000000c0003", "c/lamp", R"({"value": 9})", AssetType::Tag}}));
    ASSERT_TRUE(Open(server.Url("/tags/more.zvassets")).IsCompletedSuccessfully());
    ASSERT_TRUE(Run([t = tags] { return t->MakeCurrentAsync(AsyncContext::Current(), nullptr); })
                    .IsCompletedSuccessfully());

    auto first = tags->GetTag(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tags->GetTag("door")->Value(), 9);
    EXPECT_EQ(tags->GetTag(9), tags->GetTag("lamp"));
    // The list follows the bits, and two are taken: 3 by a/door and 9 by c/lamp.
    EXPECT_EQ(tags->GetTags().size(), 2u);
    auto displaced =
        Run([m = manager] { return m->LoadAssetAsync<Tag>(ObjectId("0000000000000000000c0002")); }).Result();
    // The registry's reference and the one just taken.
    EXPECT_EQ(displaced->Refs(), 2);
    // Gives back the reference taken by the load above, so what remains is the registry's own.
    displaced->Dispose();

    // Clearing gives back every reference the registry held, also the displaced tag's.
    tags->Unbind();
    EXPECT_EQ(displaced->Refs(), 0);
    EXPECT_EQ(first->Refs(), 0);
    tags.reset();
}

TEST_F(WorldBundleTest, ATagOutsideTheSixtyFourBitsFailsWhenStoredAndHasNoMask)
{
    // Bits 2, 64 and 4 are stored in that order. The failure at 64 ends the run, so "ok" stays
    // registered and "after" is not reached.
    Serve("/tags/bad.zvassets",
          Archive({{"0000000000000000000d0001", "ok", R"({"value": 2})", AssetType::Tag},
                   {"0000000000000000000d0002", "far", R"({"value": 64})", AssetType::Tag},
                   {"0000000000000000000d0003", "after", R"({"value": 4})", AssetType::Tag}}));
    ASSERT_TRUE(Open(server.Url("/tags/bad.zvassets")).IsCompletedSuccessfully());
    auto current = Run([t = tags] { return t->MakeCurrentAsync(AsyncContext::Current(), nullptr); });
    EXPECT_THROW(current.Result(), IndexOutOfRangeException);
    EXPECT_NE(tags->GetTag(2), nullptr);
    EXPECT_EQ(tags->GetTag(4), nullptr);
    // The tag is found by name although storing its bit failed, so the registry already holds a
    // reference that Unbind must return.
    auto far = tags->GetTag("far");
    ASSERT_NE(far, nullptr);
    EXPECT_THROW(far->Mask(), IndexOutOfRangeException);
    // Wrapping these numbers to six bits would give 63, 0, 0 and 40, so the loop tells a range
    // check from a wrapped shift.
    for (int32_t bit : {-1, -64, 64, 1000})
        EXPECT_THROW(Tag::BitOf(bit), IndexOutOfRangeException) << bit;
    // Bit 63 is the highest one allowed. The literal must be 64 bits wide, as shifting a 32-bit 1
    // that far is undefined.
    EXPECT_EQ(Tag::BitOf(63), uint64_t{1} << 63);

    tags->Unbind();
    EXPECT_EQ(far->Refs(), 0);
    tags.reset();
}

} // namespace
} // namespace Zenvar::VirtualWorld::Testing
