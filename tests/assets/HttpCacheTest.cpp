/*
 * Tests the HTTP download cache against a loopback server: which file a URL maps to, when a
 * request is sent, and what is left on disk after success, a 304, a failure or a cancellation. A
 * validated download leaves a side file ending in .md5 with the body's digest, which the next
 * request sends back so that the server can confirm the copy. Downloads run in an async context
 * while the test steps the harness until their task completes. The last fixture follows the same
 * path through the asset manager, which opens the downloaded archive.
 */
#include "AssetTestSupport.h"

#include "assets/AppFolders.h"
#include "assets/ArchiveBundle.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/DownloadHandlerCache.h"
#include "assets/FileStream.h"
#include "assets/HttpClient.h"
#include "core/ByteArrayUtility.h"
#include "support/LoopbackHttpServer.h"

#include <condition_variable>
#include <fstream>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;
using Zenvar::Testing::LoopbackHttpServer;

namespace
{

// Gives the digest in the same text form as the side file, so the two can be compared directly.
std::string Md5(const std::string& text)
{
    return *ByteArrayUtility::ToMD5Hash(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A missing file reads as an empty string, so callers compare with the content they expect.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plants a file as an earlier download would have left it. The temporary stream closes at the end
// of its statement, so the file is complete on return.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The last field is left empty for a whole reply. When set, as in the cut download case below, it
// limits how many bytes of the body are sent.
LoopbackHttpServer::Reply Ok(std::string body)
{
    return {200, std::move(body), {}, std::nullopt};
}

class HttpCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { AppFolders::SetTemporaryCachePath(cache.Path().string()); }
    void TearDown() override { AppFolders::SetTemporaryCachePath(""); }

    Http::HttpResponse Download(const std::string& url, bool useMD5)
    {
        // Filled in by the callback, so the wait checks that the task is valid before asking
        // whether it has completed.
        auto slot = std::make_shared<Task<Http::HttpResponse>>();
        Async::Run(
            [slot, url, useMD5](const AsyncContext& ctx)
            {
                *slot = Http::HttpClient::DownloadAsync(ctx, url, useMD5);
                // The context gets the same task without its result type, while the slot keeps the
                // typed one for Result.
                return Task<>(*slot);
            });
        EXPECT_TRUE(harness.StepUntil([&] { return slot->IsValid() && slot->IsCompleted(); }));
        return slot->Result();
    }

    // Files left in the cache's http folder besides the cached file and its side file.
    std::vector<std::string> Leftovers(const std::string& url)
    {
        std::vector<std::string> names;
        std::string file = std::filesystem::path(Http::HttpClient::CachePath(url)).filename().string();
        // With an error code the iterator is simply empty when the http folder does not exist,
        // where the plain form would throw.
        std::error_code ignored;
        for (auto& item : std::filesystem::directory_iterator(cache.Path() / "http", ignored))
        {
            auto name = item.path().filename().string();
            if (name != file && name != file + ".md5")
                names.push_back(name);
        }
        return names;
    }

    Zenvar::Testing::EngineHarness harness;
    TempDirectory cache;
    LoopbackHttpServer server;
};

TEST_F(HttpCacheTest, WithoutValidationAnExistingCachedFileIsUsedWithoutARequest)
{
    auto url = server.Url("/manifest.json");
    WriteText(Http::HttpClient::CachePath(url), "cached");
    auto response = Download(url, false);
    // Reported as 200 although no request was made, as the last check shows.
    EXPECT_EQ(response.ResponseCode, 200);
    // Colons become %3A and slashes %2F, so scheme, host, port and path form one flat file name in
    // the http folder.
    EXPECT_EQ(response.DataPath, cache.File("http/http%3A%2F%2F127.0.0.1%3A" + std::to_string(server.Port()) +
                                            "%2Fmanifest.json"));
    EXPECT_EQ(response.ReadAllText(), "cached");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpCacheTest, AFirstValidatedDownloadWritesTheFileAndAFreshSideFile)
{
    server.SetHandler([](const LoopbackHttpServer::Request&) { return Ok("hello world"); });
    auto url = server.Url("/a/world.json");
    auto response = Download(url, true);
    EXPECT_EQ(response.ResponseCode, 200);
    EXPECT_EQ(ReadText(response.DataPath), "hello world");
    EXPECT_EQ(ReadText(response.DataPath + ".md5"), Md5("hello world"));
    ASSERT_EQ(server.Requests().size(), 1u);
    // Nothing was cached before, so there is no digest to send. The server helper stores header
    // names in lower case.
    EXPECT_EQ(server.Requests()[0].Headers.count("if-none-match"), 0u);
    EXPECT_TRUE(Leftovers(url).empty());
}

TEST_F(HttpCacheTest, RevalidationSendsTheQuotedDigestAndA304KeepsTheFile)
{
    auto url = server.Url("/a/world.json");
    std::string digest = Md5("old body");
    // The file and its matching side file together stand for an earlier validated download.
    WriteText(Http::HttpClient::CachePath(url), "old body");
    WriteText(Http::HttpClient::CachePath(url) + ".md5", digest);
    server.SetHandler(
        [](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{304, "", {}, {}};
        });
    auto response = Download(url, true);
    EXPECT_EQ(response.ResponseCode, 304);
    EXPECT_EQ(response.DataPath, Http::HttpClient::CachePath(url));
    EXPECT_EQ(ReadText(response.DataPath), "old body");
    EXPECT_EQ(ReadText(response.DataPath + ".md5"), digest);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The quotes are part of the syntax of an entity tag in HTTP, while the side file holds the
    // bare digest.
    EXPECT_EQ(server.Requests()[0].Headers["if-none-match"], "\"" + digest + "\"");

    // The server's newer body replaces both.
    server.SetHandler([](const LoopbackHttpServer::Request&) { return Ok("new body"); });
    response = Download(url, true);
    EXPECT_EQ(response.ResponseCode, 200);
    EXPECT_EQ(ReadText(response.DataPath), "new body");
    // The digest must change along with the body, or the next request would ask about content that
    // is no longer there.
    EXPECT_EQ(ReadText(response.DataPath + ".md5"), Md5("new body"));
}

TEST_F(HttpCacheTest, ErrorAnswersAndBrokenDownloadsLeaveTheCachedFileIntact)
{
    auto url = server.Url("/w.zvassets");
    std::string path = Http::HttpClient::CachePath(url);
    struct Case
    {
        std::string what;
        LoopbackHttpServer::Reply reply;
        int64_t code;
    };
    // The cut reply announces status 200 but sends only 30,000 of its 100,000 bytes. The response
    // must then report 0, so a caller does not take the broken transfer for a success.
    std::vector<Case> cases = {
        {"404 without body", {404, "", {}, {}}, 404},
        {"500 with an error page", {500, "<html>server error</html>", {}, {}}, 500},
        {"cut download", {200, std::string(100'000, 'n'), {}, size_t{30'000}}, 0},
    };
    for (auto& c : cases)
    {
        // Planted again for each case, so that damage done by one cannot affect the next.
        WriteText(path, "good");
        WriteText(path + ".md5", Md5("good"));
        server.SetHandler([&](const LoopbackHttpServer::Request&) { return c.reply; });
        auto response = Download(url, true);
        EXPECT_EQ(response.ResponseCode, c.code) << c.what;
        EXPECT_EQ(ReadText(path), "good") << c.what;
        EXPECT_EQ(ReadText(path + ".md5"), Md5("good")) << c.what;
        EXPECT_TRUE(Leftovers(url).empty()) << c.what;
    }
}

TEST_F(HttpCacheTest, NoServerGivesStatusZeroAndTheOldFile)
{
    std::string url;
    {
        // Destroyed at the end of this scope, which leaves a URL whose port no longer has this
        // server behind it.
        LoopbackHttpServer gone;
        url = gone.Url("/x.json");
    }
    WriteText(Http::HttpClient::CachePath(url), "kept");
    auto response = Download(url, true);
    EXPECT_EQ(response.ResponseCode, 0);
    // The response still leads to the older cached file, so a caller can go on with it while
    // offline.
    EXPECT_EQ(response.ReadAllText(), "kept");
}

// Each request is answered with a different letter, so a file mixed from two downloads would match
// neither body. Either letter is accepted, since the order in which the downloads finish is not
// fixed.
TEST_F(HttpCacheTest, ConcurrentDownloadsOfOneUrlLeaveOneWholeFile)
{
    std::atomic<int> n{0};
    server.SetHandler([&](const LoopbackHttpServer::Request&)
                      { return Ok(std::string(200'000, static_cast<char>('a' + n++))); });
    auto url = server.Url("/big.bin");
    auto first = std::make_shared<Task<Http::HttpResponse>>();
    auto second = std::make_shared<Task<Http::HttpResponse>>();
    // Both downloads are started before the harness is stepped, so that they can overlap.
    for (auto slot : {first, second})
        Async::Run(
            [slot, url](const AsyncContext& ctx)
            {
                *slot = Http::HttpClient::DownloadAsync(ctx, url, true);
                return Task<>(*slot);
            });
    ASSERT_TRUE(harness.StepUntil(
        [&]
        { return first->IsValid() && second->IsValid() && first->IsCompleted() && second->IsCompleted(); }));
    std::string body = ReadText(first->Result().DataPath);
    ASSERT_EQ(body.size(), 200'000u);
    EXPECT_TRUE(body == std::string(200'000, 'a') || body == std::string(200'000, 'b'));
    // The side file must describe the body that ended up on disk, not the one from the other
    // download.
    EXPECT_EQ(ReadText(first->Result().DataPath + ".md5"), Md5(body));
    EXPECT_TRUE(Leftovers(url).empty());
}

TEST_F(HttpCacheTest, CancellingEndsTheWaitAtOnceWhileTheRequestStillFillsTheCache)
{
    std::mutex lock;
    std::condition_variable released;
    // Holds the server's answer back, so the request is certainly unfinished when the context is
    // cancelled.
    bool release = false;
    server.SetHandler(
        [&](const LoopbackHttpServer::Request&)
        {
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return release; });
            return Ok("late body");
        });
    auto url = server.Url("/slow.json");
    auto slot = std::make_shared<Task<Http::HttpResponse>>();
    auto ctx = Async::Run(
        [slot, url](const AsyncContext& c)
        {
            *slot = Http::HttpClient::DownloadAsync(c, url, true);
            return Task<>(*slot);
        });
    harness.Step(2);
    ASSERT_TRUE(slot->IsValid());
    ctx.Cancel();
    // The handler is still blocked at this point, so the task can only complete because of the
    // cancellation.
    ASSERT_TRUE(harness.StepUntil([&] { return slot->IsCompleted(); }));
    EXPECT_THROW(slot->Result(), TaskCanceledException);
    {
        // Changed under the mutex, so the handler cannot test the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard guard(lock);
        release = true;
    }
    released.notify_all();
    std::string path = Http::HttpClient::CachePath(url);
    // The harness is stepped on although the caller has gone, because the request still has to
    // finish. The read below relies on the body being in place once the side file exists.
    ASSERT_TRUE(harness.StepUntil([&] { return std::filesystem::exists(path + ".md5"); }));
    EXPECT_EQ(ReadText(path), "late body");
}

TEST_F(HttpCacheTest, JsonIsReadFromTheCachedFile)
{
    server.SetHandler([](const LoopbackHttpServer::Request&)
                      { return Ok(R"({"version": 4, "bundles": []})"); });
    // Holds the parsed document itself, because ReadJsonAsync does not hand back the response.
    auto slot = std::make_shared<Task<nlohmann::json>>();
    auto url = server.Url("/m.json");
    Async::Run(
        [slot, url](const AsyncContext& ctx)
        {
            *slot = Http::HttpClient::ReadJsonAsync<nlohmann::json>(ctx, url, true);
            return Task<>(*slot);
        });
    ASSERT_TRUE(harness.StepUntil([&] { return slot->IsValid() && slot->IsCompleted(); }));
    EXPECT_EQ(slot->Result()["version"], 4);
}

TEST(DownloadHandlerCache, WritesExactlyTheDataOfEachBlockAndDigestsIt)
{
    TempDirectory dir;
    std::string path = dir.File("sub/file.bin");
    {
        Http::DownloadHandlerCache handler(path, true);
        // Larger than the data and padded with x, so only the count passed along says what is
        // valid. Blocks of 3 and 5 bytes must give "abcdefgh" with no padding.
        std::vector<uint8_t> buffer(64, 'x');
        std::copy_n("abc", 3, buffer.begin());
        handler.ReceiveData(buffer, 3);
        std::copy_n("defgh", 5, buffer.begin());
        handler.ReceiveData(buffer, 5);
        // Nothing appears under the final name until the content is completed, so a reader cannot
        // find half a file there.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(handler.GetData(), std::nullopt);
        handler.CompleteContent(200);
    }
    EXPECT_EQ(ReadText(path), "abcdefgh");
    EXPECT_EQ(ReadText(path + ".md5"), Md5("abcdefgh"));
    {
        // Disposed before the body completed: nothing replaces the file.
        Http::DownloadHandlerCache handler(path, true);
        handler.ReceiveData(std::vector<uint8_t>{'z'}, 1);
        handler.Dispose();
        // No body at all: nothing happens.
        Http::DownloadHandlerCache empty(path, false);
        empty.CompleteContent(200);
    }
    EXPECT_EQ(ReadText(path), "abcdefgh");
    // The two entries are the file and its side file, so neither handler above left a temporary
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "sub"), {}), 2);
}

TEST(HttpCachePaths, EveryUrlIsOneDistinctFileName)
{
    // A space becomes a plus sign, and é becomes the escapes of its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(Http::HttpClient::EscapeUrl("https://cdn.example/a b/c?x=1&y=é"),
              "https%3A%2F%2Fcdn.example%2Fa+b%2Fc%3Fx%3D1%26y%3D%C3%A9");
    // The two URLs differ only after 300 equal characters. Cutting the name to the 255 that file
    // systems commonly allow would therefore give both the same file.
    std::string longA = "https://cdn.example/" + std::string(300, 'a') + "/1.json";
    std::string longB = "https://cdn.example/" + std::string(300, 'a') + "/2.json";
    auto a = Http::HttpClient::EscapeUrl(longA);
    auto b = Http::HttpClient::EscapeUrl(longB);
    EXPECT_LE(a.size(), 255u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find('/'), std::string::npos);
    // Left as it is, this name would mean the parent folder.
    EXPECT_NE(Http::HttpClient::EscapeUrl(".."), "..");
}

class HttpArchiveLoaderTest : public AssetManagerFixture
{
protected:
    void SetUp() override
    {
        AssetManagerFixture::SetUp();
        // Set after the base set-up and cleared before the base tear-down, so the path is valid
        // for as long as a test uses the manager.
        AppFolders::SetTemporaryCachePath(cache.Path().string());
    }
    void TearDown() override
    {
        AppFolders::SetTemporaryCachePath("");
        AssetManagerFixture::TearDown();
    }
    TempDirectory cache;
    LoopbackHttpServer server;
};

TEST_F(HttpArchiveLoaderTest, AnArchiveUrlOnTheNetworkIsDownloadedWithValidationAndOpened)
{
    MemoryStream archive;
    {
        // Destroyed before ToArray is called, so anything the writer adds on closing is part of
        // the bytes.
        ArchiveBundleWriter writer(archive, AssetType::World, 1, true);
        writer.WriteFile("0123456789abcdef01234567", "hero", std::vector<uint8_t>{1, 2}, AssetType::Image, 1,
                         false);
    }
    auto bytes = archive.ToArray();
    std::string body(bytes.begin(), bytes.end());
    server.SetHandler(
        [&](const LoopbackHttpServer::Request& r)
        {
            // The first request carries no tag and gets the body. Any later one with a tag gets a
            // 304, and the tag's value is checked at the end.
            if (r.Headers.count("if-none-match"))
                return LoopbackHttpServer::Reply{304, "", {}, {}};
            return Ok(body);
        });
    // Must come before the loads, which rely on this loader to open archive URLs.
    ArchiveBundle::RegisterLoader(*manager);
    auto url = server.Url("/worlds/w1.zvassets");
    auto bundle = Run([&] { return manager->LoadBundleAsync(url); }).Result();
    auto entry = bundle->TryGetEntry(ObjectId::Parse("0123456789abcdef01234567"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name(), "hero");
    // The bundle is opened on the cached file itself, not on a second copy.
    EXPECT_EQ(std::dynamic_pointer_cast<ArchiveBundle>(bundle)->Path(), Http::HttpClient::CachePath(url));

    // Loaded again, the server confirms the cached copy.
    auto again = Run([&] { return manager->LoadBundleAsync(url); }).Result();
    // The second load asks the server again even though the first bundle is still held.
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].Headers["if-none-match"], "\"" + Md5(body) + "\"");
    EXPECT_NE(again->TryGetEntry(ObjectId::Parse("0123456789abcdef01234567")), nullptr);
}

} // namespace
