/*
 * Tests HttpManager against a local HTTP server: the address and body of a request, the handling
 * of failures and the time-out. The fixture sets up the global inputs, which are the stores, the
 * client version, the application id and the current environment, whose URL points at the test
 * server. Send runs one logout request through the harness and hands back the reply or the
 * exception. Each test installs the server's handler first, then sends, and then inspects what the
 * server recorded or what came back.
 */
#include "support/LoopbackServers.h"
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/HttpManager.h"
#include "session/HttpRequestFailedException.h"
#include "session/Settings.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;
using Zenvar::Testing::HttpTestServer;

namespace
{

// Each test gets a new directory and store, so a session token saved by one test cannot show up in
// another.
class HttpManagerTest : public ::testing::Test
{
protected:
    HttpManagerTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zenvar-http-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        _dir = pattern;
        _store = Storage::KeyValueStore::Open(_dir / "prefs.db");
        Storage::KeyValueStore::SetDefault(_store);
        // The protected store is built on top of the same key-value store, so the latter has to be
        // opened first and closed last.
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(_store));
        // The space and the ampersand are there on purpose: both must be escaped in the query
        // string, where a raw ampersand would start a new parameter.
        HttpManager::SetClientVersion("1.2 beta");
        HttpManager::SetApplicationId("app&id");
        UseEnvironment("Production");
    }
    ~HttpManagerTest() override
    {
        // The defaults are cleared before the store is closed, so no global still leads to a
        // closed store, and the directory goes last.
        RemoteEnvironment::SetCurrent(nullptr);
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::SetDefault(nullptr);
        _store->Close();
        std::filesystem::remove_all(_dir);
    }

    // The name is also used as the URL path, so a request's target shows which environment it was
    // sent to. It is pasted into the JSON as it is and must not contain quotes or backslashes.
    void UseEnvironment(const std::string& name)
    {
        auto all =
            RemoteEnvironment::FromJson(R"([{"name":")" + name + R"(","httpUrl":")" +
                                        _server.Url("/" + name) + R"(","webSocketUrl":"ws://127.0.0.1/?"}])");
        RemoteEnvironment::SetCurrent(all.front());
    }

    // Sends a LogoutRequest and returns the reply or the failure.
    std::pair<std::optional<HttpResponse>, std::exception_ptr> Send()
    {
        // Result and flag are shared with the coroutine by value. If the wait gives up first, a
        // coroutine that finishes later still writes to live memory.
        auto result = std::make_shared<std::pair<std::optional<HttpResponse>, std::exception_ptr>>();
        auto done = std::make_shared<bool>(false);
        Async::Run(
            [this, result, done](AsyncContext ctx) -> Task<>
            {
                // The exception is kept as a pointer and not thrown here, so that each test can
                // decide whether a failure is expected. The flag is set on both paths; otherwise a
                // failed request would look like one that never ended.
                try
                {
                    auto fbb = FlatBufferBuilderPool::Get();
                    // Strings have to be written before the table that refers to them, because a
                    // FlatBuffer table cannot have other objects created while it is open.
                    auto userId = fbb->CreateString("u");
                    auto vendorId = fbb->CreateString("v");
                    auto logout = fbs::networking::http::CreateLogoutRequest(*fbb, userId, vendorId);
                    // The content is passed as a union tag and a bare offset, so the compiler
                    // cannot check that they match; LogoutRequest has to describe the table behind
                    // logout.o.
                    result->first = co_await _manager.SendAsync(
                        ctx, std::move(fbb), fbs::networking::http::HTTPRequestContent::LogoutRequest,
                        logout.o);
                }
                catch (...)
                {
                    result->second = std::current_exception();
                }
                *done = true;
            });
        EXPECT_TRUE(_harness.StepUntil([&] { return *done; }));
        return *result;
    }

    EngineHarness _harness;
    HttpTestServer _server;
    std::filesystem::path _dir;
    std::shared_ptr<Storage::KeyValueStore> _store;
    HttpManager _manager;
};

TEST_F(HttpManagerTest, ARequestIsAFlatBufferPostToTheEnvironmentsEscapedAddress)
{
    _server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "reply", "", false};
        });
    Settings::SetLoginSessionToken("tok-1");
    auto [reply, failure] = Send();
    ASSERT_FALSE(failure) << DescribeException(failure);
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::string(reply->Payload().begin(), reply->Payload().end()), "reply");
    EXPECT_EQ(reply->ResponseCode(), 200);
    auto seen = _server.Requests().at(0);
    EXPECT_EQ(seen.Method, "POST");
    // The version "1.2 beta" becomes 1.2%20beta and the id "app&id" becomes app%26id. The path in
    // front comes from the environment's URL.
    EXPECT_EQ(seen.Target,
              "/Production?version=1.2%20beta&apiVersion=100&appId=app%26id&installSource=release");
    EXPECT_EQ(seen.Headers["content-type"], "application/flatbuffers");
    auto request = flatbuffers::GetRoot<fbs::networking::http::HTTPRequest>(seen.Body.data());
    EXPECT_EQ(request->Content_type(), fbs::networking::http::HTTPRequestContent::LogoutRequest);
    ASSERT_TRUE(request->Version());
    // Inside the body the version is plain text, since escaping applies to the address alone.
    EXPECT_EQ(request->Version()->str(), "1.2 beta");
    ASSERT_TRUE(request->SessionToken());
    EXPECT_EQ(request->SessionToken()->str(), "tok-1");
}

TEST_F(HttpManagerTest, NoStoredTokenSendsNoTokenField)
{
    _server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "x", "", false};
        });
    ASSERT_FALSE(Send().second);
    // A copy of the body, which has to outlive the table pointer that GetRoot returns into it. An
    // absent string field reads as null, so this tells a missing token from an empty one.
    auto body = _server.Requests().at(0).Body;
    EXPECT_FALSE(flatbuffers::GetRoot<fbs::networking::http::HTTPRequest>(body.data())->SessionToken());
}

// The same manager is used throughout, so it must not hold on to the first address after the
// environment changes.
TEST_F(HttpManagerTest, TheAddressFollowsTheEnvironment)
{
    _server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "x", "", false};
        });
    Send();
    Send();
    UseEnvironment("Staging");
    Send();
    auto requests = _server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Target, requests[1].Target);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(requests[2].Target.rfind("/Staging?", 0), 0u);
}

// An empty body counts as a failure even with status 200, and the exception then still carries
// 200. For error statuses the body does not matter. Because the exception derives from
// AsyncCancelException, code that handles cancellation also catches it.
TEST_F(HttpManagerTest, FailuresAreCancelExceptionsThatCarryStatusAndText)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        int64_t expectedStatus;
    };
    const Case cases[] = {
        {"empty body", 200, "", 200},
        {"server error", 500, "down", 500},
        {"not found", 404, "x", 404},
    };
    // Stored so that the log check below has a token to look for.
    Settings::SetLoginSessionToken("tok-secret");
    for (const auto& c : cases)
    {
        // The handler refers to the loop's current case, which works because Send waits for the
        // request before the loop moves on.
        _server.SetHandler(
            [&](const HttpTestServer::Request&) {
                return HttpTestServer::Reply{c.status, c.body, "", false};
            });
        // Cleared for each case, so that the single expected warning belongs to this request.
        _harness.Log().Clear();
        auto [reply, failure] = Send();
        ASSERT_TRUE(failure) << c.name;
        try
        {
            // Rethrown to reach the typed exception. Another type is not caught here and fails the
            // test.
            std::rethrow_exception(failure);
        }
        catch (const HttpRequestFailedException& e)
        {
            EXPECT_EQ(e.Status(), c.expectedStatus) << c.name;
            EXPECT_FALSE(e.ErrorText().empty()) << c.name;
            EXPECT_TRUE(dynamic_cast<const AsyncCancelException*>(&e)) << c.name;
        }
        EXPECT_EQ(_harness.Log().Count(Engine::LogType::Warning), 1u) << c.name;
        EXPECT_FALSE(_harness.Log().Contains("tok-secret")) << c.name;
    }
}

// The request is started by hand instead of through Send, because Send would step until the end
// and leave no chance to look at the state just before the limit.
TEST_F(HttpManagerTest, TheSixtySecondTimeOutRunsOnTheManualClock)
{
    _server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "", "", true};
        });
    // Shared with the coroutine so that both outlive this scope if an assertion ends the test
    // early.
    auto result = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    Async::Run(
        [this, result, done](AsyncContext ctx) -> Task<>
        {
            try
            {
                auto fbb = FlatBufferBuilderPool::Get();
                auto userId = fbb->CreateString("u");
                auto vendorId = fbb->CreateString("v");
                auto logout = fbs::networking::http::CreateLogoutRequest(*fbb, userId, vendorId);
                co_await _manager.SendAsync(
                    ctx, std::move(fbb), fbs::networking::http::HTTPRequestContent::LogoutRequest, logout.o);
            }
            catch (...)
            {
                *result = std::current_exception();
            }
            *done = true;
        });
    // One frame with the clock held starts the operation; the request then reaches the server.
    _harness.Step(1, 0);
    // The clock is moved only after the request has arrived, so the time-out is measured on a
    // request that is really waiting for its reply.
    ASSERT_TRUE(_server.WaitForRequests(1));
    // 59999 ms leaves the request pending, and one more makes 60000 ms, the limit. The step in
    // between passes no time of its own, so the clock stays one millisecond short.
    _harness.Advance(59999);
    _harness.Step(1, 0);
    EXPECT_FALSE(*done);
    _harness.Advance(1);
    ASSERT_TRUE(_harness.StepUntil([&] { return *done; }));
    try
    {
        std::rethrow_exception(*result);
    }
    catch (const HttpRequestFailedException& e)
    {
        // Status 0 means that no response was received, which sets a time-out apart from an empty
        // reply, where the status is 200.
        EXPECT_EQ(e.Status(), 0);
        EXPECT_EQ(e.ErrorText(), "Request timeout");
    }
}

} // namespace
