/*
 * Exercises DownloadManager from call to stored file against a scripted loopback server, checking
 * task outcomes, the requests received, the files on disk and the shared counters. A typical test
 * sets a handler, starts one or more calls, steps frames until they have ended and then compares.
 * Where order matters, a Gate holds the reply so that a second caller can join or be cancelled
 * while the first request is open, and the test waits on the request list and the counters before
 * its next move. Failures are compared as text through FailureOf.
 */
#include "DownloadFixture.h"

#include "assets/downloads/DownloadCorruptedException.h"
#include "assets/downloads/DownloadNotAvailableException.h"
#include "assets/downloads/DownloadNotFoundException.h"
#include "assets/downloads/DownloadNotModifiedException.h"
#include "assets/downloads/DownloadStats.h"
#include "assets/downloads/HttpRequestException.h"
#include "assets/downloads/UnauthorizedAccessException.h"
#include "core/AsyncCancelException.h"
#include "core/CoreExceptions.h"
#include "support/LzmaReference.h"


#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace Zenvar::Downloads::Testing
{
namespace
{

using Reply = Zenvar::Testing::LoopbackHttpServer::Reply;
using Request = Zenvar::Testing::LoopbackHttpServer::Request;

// The content network's ".xz" form: an LZMA "alone" stream with its end marker.
std::string LzmaAlone(const std::string& text)
{
    auto encoded = Zenvar::Testing::LzmaReference::EncodeAlone(std::vector<uint8_t>(text.begin(), text.end()));
    // The header of this form is 13 bytes: one of properties, four of dictionary size and eight of
    // uncompressed size. The loop overwrites those last eight, bytes 5 to 12, with 0x55 up to
    // 0xcc.
    std::string out(encoded.begin(), encoded.end());
    // The size field is not read: a wrong one must not matter.
    for (size_t i = 5; i < 13; ++i)
        out[i] = static_cast<char>(0x11 * i);
    return out;
}

// The message of the task's failure when it is a TException, else a text saying what it was.
template <class TException> std::string FailureOf(const Task<>& task)
{
    // Result rethrows what the task failed with. Catching the common base lets one handler report
    // both the expected type and a different one, so a mismatch shows up as readable text in the
    // assertion.
    try
    {
        task.Result();
    }
    catch (const std::exception& e)
    {
        // For std::exception itself every caught failure matches, which is the form used to print
        // a diagnostic. For other types the dynamic_cast also accepts classes derived from
        // TException.
        if constexpr (std::is_same_v<TException, std::exception>)
            return e.what();
        else if (dynamic_cast<const TException*>(&e) != nullptr)
            return e.what();
        return std::string("other: ") + ExceptionTypeName(e) + ": " + e.what();
    }
    return "(succeeded)";
}

std::string Header(const Request& request, const std::string& name)
{
    // A missing header gives "(none)" rather than an empty string, so a table of expected values
    // can state that it must be absent. The tests pass names in lower case.
    auto it = request.Headers.find(name);
    return it == request.Headers.end() ? "(none)" : it->second;
}

// Joining in its plain form: the second call arrives while the first request is held at the gate,
// waits for it and succeeds from the same file without a request of its own.
TEST_F(DownloadFixture, TwoPlainCallsForOneUrlMakeOneRequest)
{
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{200, "skeleton bytes", {}, std::nullopt};
        });
    std::string url = server.Url("/skeletons/fox.json");
    Call first = Start(url, "cache:///cdn/skeletons/fox.json");
    // The first request has to reach the server before the second call starts; otherwise the test
    // would not know which of the two was the starter.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    EXPECT_TRUE(downloads->IsDownloading(url));
    EXPECT_FALSE(downloads->IsDownloaded(url, "cache:///cdn/skeletons/fox.json"));
    Call second = Start(url, "cache:///cdn/skeletons/fox.json");
    // A WaitCount of 1 is the sign that the second call has joined. DownloadCount stays at 1
    // because a joined caller is not counted as another download.
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::WaitCount.Value() == 1; }));
    EXPECT_EQ(DownloadStats::DownloadCount.Value(), 1);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first.Ended() && second.Ended(); }));
    EXPECT_TRUE(first.Result->IsCompletedSuccessfully());
    EXPECT_TRUE(second.Result->IsCompletedSuccessfully());
    EXPECT_EQ(server.Requests().size(), 1u);
    // The counters show work in progress rather than totals, so they must be back at zero once
    // both calls have ended.
    EXPECT_EQ(DownloadStats::WaitCount.Value(), 0);
    EXPECT_EQ(DownloadStats::DownloadCount.Value(), 0);
    EXPECT_EQ(DownloadStats::HttpRequests.Value(), 0);
    EXPECT_EQ(ReadFile("cache:///cdn/skeletons/fox.json"), "skeleton bytes");
    EXPECT_TRUE(downloads->IsDownloaded(url, "cache:///cdn/skeletons/fox.json"));
    // A plain download never writes a side file.
    EXPECT_FALSE(Exists("cache:///cdn/skeletons/fox.json.md5"));
}

// A joined caller is not handed the starter's failure. It makes its own attempt, which passes the
// open gate at once and gets its own 404, hence two requests and the same message twice.
TEST_F(DownloadFixture, AJoinedCallerOfAFailedDownloadTriesOnItsOwn)
{
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{404, "", {}, std::nullopt};
        });
    std::string url = server.Url("/avatar/missing.zip");
    Call first = Start(url, "cache:///cdn/avatar/missing.zip");
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Call second = Start(url, "cache:///cdn/avatar/missing.zip");
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::WaitCount.Value() == 1; }));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first.Ended() && second.Ended(); }));
    EXPECT_EQ(FailureOf<DownloadNotFoundException>(*first.Result), url);
    EXPECT_EQ(FailureOf<DownloadNotFoundException>(*second.Result), url);
    EXPECT_EQ(server.Requests().size(), 2u);
}

// Validated calls do not share a result. The second waits for the first, then sends its own
// request with the digest the first one stored, and the 304 reaches its caller as a
// DownloadNotModifiedException.
TEST_F(DownloadFixture, TwoValidatedCallsRevalidateOneAfterTheOther)
{
    Gate gate;
    const std::string body = R"({"items":[1,2,3]})";
    server.SetHandler(
        [&](const Request& request)
        {
            gate.Wait();
            // The handler decides by header alone: the first call has nothing stored and gets the
            // body with 200, while the second brings a digest and gets 304.
            if (request.Headers.contains("if-none-match"))
                return Reply{304, "", {}, std::nullopt};
            return Reply{200, body, {}, std::nullopt};
        });
    std::string url = server.Url("/items/descriptors.bin");
    std::string path = "cache:///cdn/items/descriptors.bin";
    Call first = Start(url, path, true);
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Call second = Start(url, path, true);
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::WaitCount.Value() == 1; }));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first.Ended() && second.Ended(); }));

    EXPECT_TRUE(first.Result->IsCompletedSuccessfully());
    EXPECT_EQ(FailureOf<DownloadNotModifiedException>(*second.Result), path);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Header(requests[0], "if-none-match"), "(none)");
    // The header value is the MD5 digest in double quotes, the form of an HTTP entity tag; the
    // side file holds the same digest without quotes.
    EXPECT_EQ(Header(requests[1], "if-none-match"), "\"" + Md5Of(body) + "\"");
    EXPECT_EQ(ReadFile(path), body);
    EXPECT_EQ(ReadFile(path + ".md5"), Md5Of(body));
}

// Without validation, the presence of the file is enough. The stored and served bodies differ, so
// an unwanted fetch would show in the contents as well as in the request list.
TEST_F(DownloadFixture, APlainCallForAFileThatIsThereMakesNoRequest)
{
    WriteFile("cache:///cdn/emote/wave.json", "old");
    server.SetHandler([](const Request&) { return Reply{200, "new", {}, std::nullopt}; });
    auto task = Download(server.Url("/emote/wave.json"), "cache:///cdn/emote/wave.json");
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(ReadFile("cache:///cdn/emote/wave.json"), "old");
}

// The digest is sent only when the file and its side file are both there. A side file alone must
// not lead to a 304, since there would be no body for the caller to use.
TEST_F(DownloadFixture, TheSideFileDecidesTheConditionalRequest)
{
    const std::string path = "cache:///cdn/items/table.bin";
    const std::string url = server.Url("/items/table.bin");
    const std::string digest = Md5Of("stored body");
    struct Case
    {
        const char* name;
        bool file;
        bool sideFile;
        int status;
        std::string header;
    };
    const Case cases[] = {
        {"file and side file", true, true, 304, "\"" + digest + "\""},
        {"no side file", true, false, 200, "(none)"},
        {"side file without its file", false, true, 200, "(none)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts without the previous row's files. The server's request list is not
        // cleared, so the count taken below is what isolates this row's single request.
        std::filesystem::remove_all(cache.Path() / "cdn");
        if (c.file)
            WriteFile(path, "stored body");
        if (c.sideFile)
            WriteFile(path + ".md5", digest);
        size_t before = server.Requests().size();
        server.SetHandler(
            [&](const Request& request)
            {
                // The reply follows the header actually received; the status in the row is not
                // sent but selects which outcome is checked further down.
                return request.Headers.contains("if-none-match") ? Reply{304, "", {}, std::nullopt}
                                                                 : Reply{200, "fresh body", {}, std::nullopt};
            });
        auto task = Download(url, path, true);
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(Header(requests.back(), "if-none-match"), c.header);
        if (c.status == 304)
        {
            EXPECT_EQ(FailureOf<DownloadNotModifiedException>(task), path);
            EXPECT_EQ(ReadFile(path), "stored body");
            EXPECT_EQ(ReadFile(path + ".md5"), digest);
        }
        else
        {
            EXPECT_TRUE(task.IsCompletedSuccessfully());
            EXPECT_EQ(ReadFile(path), "fresh body");
            EXPECT_EQ(ReadFile(path + ".md5"), Md5Of("fresh body"));
        }
    }
}

TEST_F(DownloadFixture, StatusesMapToTheirErrorsAndLeaveLocalFilesAlone)
{
    const std::string path = "cache:///cdn/rooms/hall.zip";
    struct Case
    {
        int status;
        // Holding an instantiation of FailureOf lets each row name its exception type, which a
        // plain data field could not do.
        std::function<std::string(const Task<>&)> failure;
        std::string message;
    };
    const std::string url = server.Url("/rooms/hall.zip");
    const Case cases[] = {
        {404, FailureOf<DownloadNotFoundException>, url},
        {500, FailureOf<DownloadNotAvailableException>, url},
        {503, FailureOf<DownloadNotAvailableException>, url},
        {401, FailureOf<UnauthorizedAccessException>, "Attempted to perform an unauthorized operation."},
        {403, FailureOf<UnauthorizedAccessException>, "Attempted to perform an unauthorized operation."},
    };
    // Both files are in place before the loop, and every row has to leave them as they were, so an
    // error page is never stored over a good copy.
    WriteFile(path, "kept");
    WriteFile(path + ".md5", Md5Of("kept"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        server.SetHandler([&](const Request&) { return Reply{c.status, "error page", {}, std::nullopt}; });
        auto task = Download(url, path, true);
        EXPECT_EQ(c.failure(task), c.message);
        EXPECT_EQ(ReadFile(path), "kept");
        EXPECT_EQ(ReadFile(path + ".md5"), Md5Of("kept"));
    }
    EXPECT_FALSE(downloads->IsDownloading(url));
}

// In contrast to an error status, a body that breaks off part way costs the stored copy: the old
// file, its side file and the partial file must all be gone, and the transfer is not counted as a
// download.
TEST_F(DownloadFixture, AConnectionDroppedInTheBodyRemovesTheFilesAndRaisesTheNetworkError)
{
    const std::string path = "cache:///cdn/furniture/sofa.zip";
    WriteFile(path, "previous");
    WriteFile(path + ".md5", Md5Of("previous"));
    // The last field, nullopt in the other tests, is what makes the server break off the
    // 200000-byte body.
    server.SetHandler([](const Request&) { return Reply{200, std::string(200000, 'x'), {}, 1000}; });
    auto task = Download(server.Url("/furniture/sofa.zip"), path, true);
    EXPECT_NE(FailureOf<HttpRequestException>(task).rfind("other:", 0), 0u)
        << FailureOf<HttpRequestException>(task);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".md5"));
    EXPECT_FALSE(Exists(path + ".partial"));
    EXPECT_EQ(downloads->TrackedDownloads(), 0);
}

TEST_F(DownloadFixture, NoServerIsANetworkErrorThatKeepsTheFiles)
{
    const std::string path = "cache:///cdn/clothing/hat.zip";
    WriteFile(path, "stored");
    std::string url = server.Url("/clothing/hat.zip");
    // Swapping the server's own port for port 1, where no listener is expected, makes the
    // connection itself fail. No reply has begun at that point, so the stored file must survive.
    url.replace(url.find(std::to_string(server.Port())), std::to_string(server.Port()).size(), "1");
    auto task = Download(url, path, true);
    EXPECT_NE(FailureOf<HttpRequestException>(task).rfind("other:", 0), 0u)
        << FailureOf<HttpRequestException>(task);
    EXPECT_EQ(ReadFile(path), "stored");
}

// The decoded text is stored under the requested path, while the digest of the compressed bytes
// goes to path + ".xz.md5". The compressed file itself is not kept, and no side file appears for
// the decoded one.
TEST_F(DownloadFixture, XzFilesAreDecodedWhileTheCompressedDigestIsKept)
{
    const std::string text(5000, 'q');
    const std::string packed = LzmaAlone(text + "end");
    server.SetHandler([&](const Request&) { return Reply{200, packed, {}, std::nullopt}; });
    const std::string path = "cache:///cdn/items/descriptors.bin";
    auto task = Download(server.Url("/items/descriptors.bin.xz"), path, true);
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << FailureOf<std::exception>(task);
    EXPECT_EQ(ReadFile(path), text + "end");
    EXPECT_FALSE(Exists(path + ".xz"));
    EXPECT_EQ(ReadFile(path + ".xz.md5"), Md5Of(packed));
    EXPECT_FALSE(Exists(path + ".md5"));
    // Tracking counts what was transferred: the packed size, not the 5003 bytes of decoded text.
    EXPECT_EQ(downloads->TrackedBytes(), static_cast<int64_t>(packed.size()));
    EXPECT_EQ(downloads->TrackedDownloads(), 1);

    // The next validated request sends the compressed object's digest.
    server.SetHandler([](const Request&) { return Reply{304, "", {}, std::nullopt}; });
    auto again = Download(server.Url("/items/descriptors.bin.xz"), path, true);
    // The message names the compressed object, path + ".xz", although the caller asked for the
    // decoded path.
    EXPECT_EQ(FailureOf<DownloadNotModifiedException>(again), path + ".xz");
    EXPECT_EQ(Header(server.Requests().back(), "if-none-match"), "\"" + Md5Of(packed) + "\"");
}

TEST_F(DownloadFixture, AnXzFileThatDoesNotDecodeFailsWithTheDecodersErrorAndLeavesNothing)
{
    std::string packed = LzmaAlone(std::string(3000, 'z'));
    // Half of the stream is missing, end marker included, so decoding cannot finish. The HTTP
    // transfer itself is complete, which makes this a decoder error and not a network error.
    packed.resize(packed.size() / 2);
    server.SetHandler([&](const Request&) { return Reply{200, packed, {}, std::nullopt}; });
    const std::string path = "cache:///cdn/items/broken.bin";
    // This older copy must disappear too: after a failed decode neither old nor partial data may
    // be left at the destination.
    WriteFile(path, "older decoded file");
    auto task = Download(server.Url("/items/broken.bin.xz"), path, true);
    EXPECT_NE(FailureOf<InvalidDataException>(task).rfind("other:", 0), 0u)
        << FailureOf<InvalidDataException>(task);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".xz"));
    EXPECT_FALSE(Exists(path + ".xz.md5"));
    EXPECT_FALSE(Exists(path + ".partial"));

    // A dictionary that would take the memory is refused before anything is allocated.
    std::string huge = LzmaAlone("x");
    // Bytes 1 to 4 are the dictionary size in little-endian order, so this header asks for
    // 0xffffffff bytes, one short of 4 GiB.
    huge[1] = huge[2] = huge[3] = huge[4] = static_cast<char>(0xff);
    server.SetHandler([&](const Request&) { return Reply{200, huge, {}, std::nullopt}; });
    auto refused = Download(server.Url("/items/huge.bin.xz"), "cache:///cdn/items/huge.bin", false);
    EXPECT_NE(FailureOf<InvalidDataException>(refused).rfind("other:", 0), 0u);
}

// Decoding depends on the destination as well as the URL: when the path also ends in ".xz", the
// packed bytes are stored unchanged.
TEST_F(DownloadFixture, AnXzDestinationIsStoredAsReceived)
{
    const std::string packed = LzmaAlone("raw");
    server.SetHandler([&](const Request&) { return Reply{200, packed, {}, std::nullopt}; });
    auto task = Download(server.Url("/files/data.xz"), "cache:///cdn/files/data.xz");
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(ReadFile("cache:///cdn/files/data.xz"), packed);
}

// Cancelling a joined caller ends only that caller's wait. It leaves WaitCount at once, while the
// gate is still shut, and the starter's request carries on to a normal finish.
TEST_F(DownloadFixture, ACallerCancelledWhileJoinedFailsAndTheDownloadGoesOn)
{
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{200, "body", {}, std::nullopt};
        });
    std::string url = server.Url("/images/pic.png");
    Call first = Start(url, "cache:///cdn/images/pic.png");
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Call second = Start(url, "cache:///cdn/images/pic.png");
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::WaitCount.Value() == 1; }));
    second.Context.Cancel();
    ASSERT_TRUE(WaitFor([&] { return second.Ended(); }));
    // A default-constructed exception supplies the expected text, so the test does not repeat the
    // wording.
    EXPECT_EQ(FailureOf<AsyncCancelException>(*second.Result), AsyncCancelException().what());
    EXPECT_EQ(DownloadStats::WaitCount.Value(), 0);
    EXPECT_FALSE(first.Ended());

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first.Ended(); }));
    EXPECT_TRUE(first.Result->IsCompletedSuccessfully());
    EXPECT_EQ(ReadFile("cache:///cdn/images/pic.png"), "body");
}

// The reverse case: the starter is cancelled and the joined caller must not inherit the
// cancellation. It sends a second request and succeeds with that.
TEST_F(DownloadFixture, TheStarterCancelledMidRequestLetsTheJoinedCallerDownloadItself)
{
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{200, "picture", {}, std::nullopt};
        });
    std::string url = server.Url("/images/big.png");
    Call first = Start(url, "cache:///cdn/images/big.png");
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Call second = Start(url, "cache:///cdn/images/big.png");
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::WaitCount.Value() == 1; }));
    first.Context.Cancel();
    // The gate is still shut here, so the cancelled call has to end without waiting for the
    // server's reply.
    ASSERT_TRUE(WaitFor([&] { return first.Ended(); }));
    EXPECT_EQ(FailureOf<AsyncCancelException>(*first.Result), AsyncCancelException().what());

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return second.Ended(); }));
    EXPECT_TRUE(second.Result->IsCompletedSuccessfully()) << FailureOf<std::exception>(*second.Result);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(ReadFile("cache:///cdn/images/big.png"), "picture");
    // The abandoned request has to leave this counter as well; otherwise it would stay above zero
    // after a cancellation.
    EXPECT_EQ(DownloadStats::HttpRequests.Value(), 0);
}

TEST_F(DownloadFixture, AnAlreadyCancelledCallLeavesAnotherCallersDownloadAlone)
{
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{200, "body", {}, std::nullopt};
        });
    std::string url = server.Url("/emote/dance.json");
    Call first = Start(url, "cache:///cdn/emote/dance.json");
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));

    auto result = std::make_shared<Task<>>();
    auto cancelled = Async::Run(
        [d = downloads, url, result](const AsyncContext& ctx)
        {
            // Cancelling before DownloadAsync is called means the call starts in a cancelled
            // context. It must fail without joining, so WaitCount stays at zero and the other
            // caller's download is still listed.
            ctx.Cancel();
            *result = d->DownloadAsync(url, "cache:///cdn/emote/dance.json", false);
            return *result;
        });
    ASSERT_TRUE(WaitFor([&] { return result->IsValid() && result->IsCompleted(); }));
    EXPECT_EQ(FailureOf<AsyncCancelException>(*result), AsyncCancelException().what());
    EXPECT_TRUE(downloads->IsDownloading(url));
    EXPECT_EQ(DownloadStats::WaitCount.Value(), 0);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first.Ended(); }));
    EXPECT_TRUE(first.Result->IsCompletedSuccessfully());
}

TEST_F(DownloadFixture, TotalsAreTrackedFromTheLastReset)
{
    // Tracked time stays at zero until the first ResetTracking, however far the clock is advanced.
    EXPECT_EQ(downloads->TrackedTime(), 0);
    harness.Advance(5000);
    EXPECT_EQ(downloads->TrackedTime(), 0);
    downloads->ResetTracking();
    // Each reply's body is its own request target, so the two downloads carry 6 bytes for "/a/one"
    // and 8 for "/a/three", 14 in total.
    server.SetHandler([](const Request& request) { return Reply{200, request.Target, {}, std::nullopt}; });
    Download(server.Url("/a/one"), "cache:///cdn/a/one");
    Download(server.Url("/a/three"), "cache:///cdn/a/three");
    EXPECT_EQ(downloads->TrackedBytes(), 14);
    EXPECT_EQ(downloads->TrackedDownloads(), 2);
    harness.Advance(1500);
    // A lower bound, because the frames stepped during the two downloads can add to the 1500
    // advanced here.
    EXPECT_GE(downloads->TrackedTime(), 1500);

    downloads->ResetTracking();
    EXPECT_EQ(downloads->TrackedBytes(), 0);
    EXPECT_EQ(downloads->TrackedDownloads(), 0);
    EXPECT_EQ(downloads->TrackedTime(), 0);
}

TEST_F(DownloadFixture, UnloadingFailsTheQueuedWork)
{
    // With a single worker, the download held at the gate takes up the whole queue and the next
    // one has to wait its turn.
    BindDownloads(1);
    Gate gate;
    server.SetHandler(
        [&](const Request&)
        {
            gate.Wait();
            return Reply{200, "x", {}, std::nullopt};
        });
    Call running = Start(server.Url("/q/running"), "cache:///cdn/q/running");
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Call queued = Start(server.Url("/q/queued"), "cache:///cdn/q/queued");
    ASSERT_TRUE(WaitFor([&] { return DownloadStats::QueueWaitCount.Value() == 1; }));
    EXPECT_EQ(DownloadStats::QueueRunCount.Value(), 1);

    downloads->Unbind();
    // The queued call must fail while the gate is still shut, which shows that it does not depend
    // on the running download coming to an end.
    ASSERT_TRUE(WaitFor([&] { return queued.Ended(); }));
    EXPECT_EQ(FailureOf<AsyncCancelException>(*queued.Result), AsyncCancelException().what());
    EXPECT_FALSE(downloads->IsDownloading(server.Url("/q/queued")));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return running.Ended(); }));
    // The manager is already unbound; clearing the pointer makes TearDown skip its own Unbind.
    downloads.reset();
}

TEST_F(DownloadFixture, OnlyHttpAndHttpsUrlsAreFetched)
{
    // The file exists and is readable, so the ArgumentException comes from the URL's scheme and
    // not from a missing source.
    cache.Write("secret.txt", "local file");
    auto task = Download("file://" + (cache.Path() / "secret.txt").string(), "cache:///cdn/copied.txt");
    EXPECT_NE(FailureOf<ArgumentException>(task).rfind("other:", 0), 0u)
        << FailureOf<ArgumentException>(task);
    EXPECT_FALSE(Exists("cache:///cdn/copied.txt"));
}

TEST_F(DownloadFixture, ADestinationThatLeavesTheCacheIsRefused)
{
    // Destinations are often filled in from downloaded descriptors.
    server.SetHandler([](const Request&) { return Reply{200, "payload", {}, std::nullopt}; });
    for (bool validated : {false, true})
    {
        // The path goes two folders down and three up, which resolves to one level above the cache
        // folder. The checks below look there and also in the cache root, in case the extra step
        // were merely dropped.
        auto task = Download(server.Url("/skeletons/x.json"), "cache:///cdn/skeletons/../../../escape.json",
                             validated);
        EXPECT_NE(FailureOf<ArgumentException>(task).rfind("other:", 0), 0u)
            << FailureOf<ArgumentException>(task);
    }
    EXPECT_FALSE(std::filesystem::exists(cache.Path().parent_path() / "escape.json"));
    EXPECT_FALSE(std::filesystem::exists(cache.Path() / "escape.json"));
    // The refusal comes before any network traffic, with and without validation.
    EXPECT_TRUE(server.Requests().empty());
}

// GetTransform is static and works on the two strings alone, so this test needs neither engine nor
// server.
TEST(DownloadManagerTransformTest, OnlyAnXzUrlToAPlainPathIsDecoded)
{
    struct Case
    {
        const char* url;
        const char* path;
        bool decoded;
    };
    // Only a URL ending in ".xz" paired with a path that does not end so is decoded. In the last
    // row the query string follows the extension, so the URL no longer ends in it.
    const Case cases[] = {{"http://cdn/a.bin.xz", "cache:///cdn/a.bin", true},
                          {"http://cdn/a.xz", "cache:///cdn/a.xz", false},
                          {"http://cdn/a.bin", "cache:///cdn/a.bin", false},
                          {"http://cdn/a.xz?v=2", "cache:///cdn/a", false}};
    for (const auto& c : cases)
    {
        auto [extension, transform] = DownloadManager::GetTransform(c.url, c.path);
        EXPECT_EQ(extension.has_value(), c.decoded) << c.url;
        EXPECT_EQ(static_cast<bool>(transform), c.decoded) << c.url;
        if (c.decoded)
        {
            EXPECT_EQ(*extension, ".xz");
        }
    }
}

} // namespace
} // namespace Zenvar::Downloads::Testing

namespace Zenvar::Downloads::Testing
{
namespace
{

// The empty subclass gives the test a suite name of its own, so a test filter can select it
// separately.
class ConcurrencyDownloadTest : public DownloadFixture
{
};

// Callers of many URLs from the main thread and from pool threads at once: each
// URL is fetched exactly once and every caller finds its file.
TEST_F(ConcurrencyDownloadTest, CallersFromManyThreadsShareOneRequestPerUrl)
{
    // There is no gate here: depending on timing, a caller may start the download, join it or find
    // the finished file. Each of these must still add up to one request per URL.
    server.SetHandler(
        [](const Request& request) {
            return Reply{200, "body of " + request.Target, {}, std::nullopt};
        });
    constexpr int Urls = 12;
    constexpr int CallersPerUrl = 4;
    std::vector<Call> calls;
    // Callers form the outer loop, so the four calls for one URL are spread across the 48 starts
    // instead of following each other directly.
    for (int caller = 0; caller < CallersPerUrl; ++caller)
    {
        for (int u = 0; u < Urls; ++u)
        {
            std::string url = server.Url("/many/" + std::to_string(u));
            std::string path = "cache:///cdn/many/" + std::to_string(u);
            Call call;
            auto body = [d = downloads, url, path, result = call.Result]()
            {
                *result = d->DownloadAsync(url, path, false);
                return *result;
            };
            // Callers 0 and 2 run on the main thread and 1 and 3 on pool threads, so every URL is
            // requested from both sides.
            call.Context = caller % 2 == 0 ? Async::Run(body) : Async::RunInThread(body);
            calls.push_back(call);
        }
    }
    ASSERT_TRUE(WaitFor(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const Call& c) { return c.Ended(); }); }));
    for (const auto& call : calls)
        EXPECT_TRUE(call.Result->IsCompletedSuccessfully());
    std::map<std::string, int> perTarget;
    for (const auto& request : server.Requests())
        ++perTarget[request.Target];
    // Twelve distinct targets with a count of one each leave no room for a repeated or a missing
    // request.
    EXPECT_EQ(perTarget.size(), static_cast<size_t>(Urls));
    for (const auto& [target, count] : perTarget)
        EXPECT_EQ(count, 1) << target;
    for (int u = 0; u < Urls; ++u)
        EXPECT_EQ(ReadFile("cache:///cdn/many/" + std::to_string(u)), "body of /many/" + std::to_string(u));
    // Only real transfers are tracked: 12 for the 48 calls, since joined callers and those that
    // find the file add nothing.
    EXPECT_EQ(downloads->TrackedDownloads(), Urls);
    EXPECT_EQ(DownloadStats::WaitCount.Value(), 0);
    EXPECT_EQ(DownloadStats::DownloadCount.Value(), 0);
}

} // namespace
} // namespace Zenvar::Downloads::Testing
