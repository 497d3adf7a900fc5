/*
 * Runs HttpClient against real servers on the loopback interface and checks both sides: the reply
 * the client hands back and the request the server recorded. SendAsync returns a task, and
 * Result() waits for it. An answer with an error status still counts as a successful exchange,
 * while timeouts, refused connections and failed certificate checks come back in the Error field.
 * Bad arguments are thrown by the call itself. The timeout test replaces the process-wide clock,
 * so that a minute passes without waiting.
 */
#include "support/LoopbackServers.h"

#include "platform/base/Exceptions.h"
#include "platform/net/HttpClient.h"
#include "platform/tasks/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace Zenvar;
using namespace Zenvar::Net;
using Zenvar::Testing::HttpTestServer;
using Zenvar::Testing::TestCertificate;

namespace
{

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}
std::string Text(const std::vector<uint8_t>& v)
{
    return {v.begin(), v.end()};
}
HttpRequest Req(HttpMethod method, std::string url)
{
    HttpRequest r;
    r.Method = method;
    r.Url = std::move(url);
    return r;
}

TEST(HttpClientTest, MethodsBodiesAndHeadersReachTheServer)
{
    HttpTestServer server;
    // Echoing method and body lets one comparison show that both arrived unchanged and that the
    // reply body came back whole.
    server.SetHandler(
        [](const HttpTestServer::Request& r) {
            return HttpTestServer::Reply{201, r.Method + ":" + r.Body, "text/plain", false};
        });
    HttpClient client;
    struct Case
    {
        HttpMethod method;
        const char* name;
        std::string body;
    };
    // The explicit length of 7 keeps the leading zero byte, at which a plain C string would end.
    // The body of 300000 bytes covers an upload too large to count on a single write.
    const Case cases[] = {
        {HttpMethod::Get, "GET", ""},
        {HttpMethod::Post, "POST", std::string("\0\1flat\xff", 7)},
        {HttpMethod::Put, "PUT", "put body"},
        {HttpMethod::Post, "POST", std::string(300000, 'b')},
    };
    size_t n = 0;
    for (const auto& c : cases)
    {
        HttpRequest request;
        request.Method = c.method;
        request.Url = server.Url("/api?version=1.0%20b");
        request.Body = Bytes(c.body);
        if (c.method != HttpMethod::Get)
            request.ContentType = "application/flatbuffers";
        request.Headers = {{"X-Client", "zenvar"}};
        auto response = client.SendAsync(request).Result();
        EXPECT_EQ(response.Error, HttpError::None) << c.name << response.ErrorText;
        EXPECT_EQ(response.Status, 201) << c.name;
        EXPECT_EQ(Text(response.Body), std::string(c.name) + ":" + c.body) << c.name;

        // The server keeps its requests across the loop, so the running index n picks the one just
        // sent. The result is held as a copy, which the [] lookups below may change freely.
        auto seen = server.Requests().at(n++);
        EXPECT_EQ(seen.Method, c.name);
        // The escape %20 must pass through as it is, neither decoded nor escaped a second time.
        EXPECT_EQ(seen.Target, "/api?version=1.0%20b");
        EXPECT_EQ(seen.Headers["x-client"], "zenvar");
        // An Expect header would ask the server for a go-ahead before the body is sent. The lookup
        // uses count because [] would insert the missing key.
        EXPECT_EQ(seen.Headers.count("expect"), 0u);
        if (c.method != HttpMethod::Get)
        {
            EXPECT_EQ(seen.Headers["content-type"], "application/flatbuffers");
        }
    }
}

TEST(HttpClientTest, ErrorStatusesComeBackAsReplies)
{
    HttpTestServer server;
    server.SetHandler(
        [](const HttpTestServer::Request& r) {
            return HttpTestServer::Reply{r.Target == "/missing" ? 404 : 500, "oops", "text/plain", false};
        });
    HttpClient client;
    // The HTTP status is checked apart from Error, which stays None because the exchange itself
    // worked.
    for (auto [path, status] : {std::pair{"/missing", 404}, std::pair{"/broken", 500}})
    {
        auto response = client.SendAsync(Req(HttpMethod::Get, server.Url(path))).Result();
        EXPECT_EQ(response.Status, status);
        EXPECT_EQ(response.Error, HttpError::None);
        EXPECT_EQ(Text(response.Body), "oops");
    }
}

class HttpClientClockTest : public ::testing::Test
{
protected:
    // The member _clock is initialised before this body runs. The clock is shared by the process,
    // so the destructor has to put the normal one back for later tests.
    HttpClientClockTest() { Clock::Set(_clock); }
    ~HttpClientClockTest() override { Clock::Reset(); }
    std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
};

TEST_F(HttpClientClockTest, TheTimeOutRunsOnTheCurrentClock)
{
    HttpTestServer server;
    server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "", "", true};
        });
    HttpClient client;
    auto request = Req(HttpMethod::Post, server.Url("/slow"));
    request.Body = Bytes("x");
    // 60 seconds are 60000 ms: after 59999 the task must still be open, and one more millisecond
    // ends it.
    request.Timeout = std::chrono::seconds(60);
    auto task = client.SendAsync(request);
    // The clock may move only once the request is at the server, so that the timeout hits a
    // request in flight.
    ASSERT_TRUE(server.WaitForRequests(1));
    _clock->AdvanceMilliseconds(59999);
    EXPECT_FALSE(task.IsCompleted());
    _clock->AdvanceMilliseconds(1);
    auto response = task.Result();
    EXPECT_EQ(response.Error, HttpError::Timeout);
    // Status 0 means that no reply was received.
    EXPECT_EQ(response.Status, 0);
}

TEST(HttpClientTest, CancellationEndsTheRequestAtOnce)
{
    HttpTestServer server;
    server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "", "", true};
        });
    HttpClient client;
    CancellationTokenSource cts;
    auto task = client.SendAsync(Req(HttpMethod::Get, server.Url("/slow")), cts.Token());
    // Makes sure that the cancellation meets a request already under way and not one still being
    // set up.
    ASSERT_TRUE(server.WaitForRequests(1));
    cts.Cancel();
    // Checked without waiting, so the task has to be cancelled by the time Cancel() returns.
    EXPECT_TRUE(task.IsCanceled());
    // The client stays usable.
    server.SetHandler(
        [](const HttpTestServer::Request&) {
            return HttpTestServer::Reply{200, "ok", "", false};
        });
    EXPECT_EQ(Text(client.SendAsync(Req(HttpMethod::Get, server.Url("/"))).Result().Body), "ok");
}

TEST(HttpClientTest, OnlyHttpAndHttpsAndCleanHeadersAreAccepted)
{
    HttpClient client;
    for (const char* url :
         {"ftp://127.0.0.1/", "file:///etc/passwd", "gopher://127.0.0.1/", "ws://127.0.0.1/"})
        EXPECT_THROW(client.SendAsync(Req(HttpMethod::Get, url)), ArgumentException) << url;
    // The address is well formed, so the line break in the header value is the one thing left to
    // refuse. Let through, it would add a header line of its own to the request.
    auto injected = Req(HttpMethod::Get, "http://127.0.0.1:1/");
    injected.Headers = {{"X-A", "1\r\nX-Injected: 2"}};
    EXPECT_THROW(client.SendAsync(injected), ArgumentException);
    auto badType = Req(HttpMethod::Post, "http://127.0.0.1:1/");
    // A lone line feed must be refused too, and ContentType is held to the same rule as the header
    // list.
    badType.ContentType = "text/plain\nX-Injected: 2";
    EXPECT_THROW(client.SendAsync(badType), ArgumentException);
}

TEST(HttpClientTest, ARefusedConnectionIsANetworkError)
{
    uint16_t port;
    {
        HttpTestServer gone;
        // Leaving the scope shuts the server down, which gives a port number where nothing should
        // be listening any more.
        port = gone.Port();
    }
    HttpClient client;
    auto response =
        client.SendAsync(Req(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(port) + "/")).Result();
    EXPECT_EQ(response.Error, HttpError::Network);
    EXPECT_EQ(response.Status, 0);
    EXPECT_FALSE(response.ErrorText.empty());
}

TEST(HttpClientTest, HttpsVerifiesTheServersCertificate)
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which
    // afterwards holds the real name.
    std::string dirPattern = (std::filesystem::temp_directory_path() / "zenvar-http-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(dirPattern.data()));
    std::filesystem::path dir = dirPattern;
    auto good = TestCertificate::Create(dir, "good", "DNS:localhost,IP:127.0.0.1");
    auto other = TestCertificate::Create(dir, "other", "DNS:other.invalid");
    struct Case
    {
        const char* name;
        const TestCertificate* served;
        std::string trusted;
        const char* host;
        bool succeeds;
    };
    // In the second case the client trusts the very certificate that is served, so the host name
    // alone is wrong. In the fourth the address matches, but trust is placed in a different
    // certificate.
    const Case cases[] = {
        {"trusted and matching", &good, good.CertFile, "localhost", true},
        {"name does not match", &other, other.CertFile, "localhost", false},
        {"not trusted", &good, "", "localhost", false},
        {"another authority", &good, other.CertFile, "127.0.0.1", false},
    };
    for (const auto& c : cases)
    {
        HttpTestServer server(c.served);
        server.SetHandler(
            [](const HttpTestServer::Request&) {
                return HttpTestServer::Reply{200, "secure", "", false};
            });
        HttpClient client(TlsOptions{c.trusted});
        auto response = client.SendAsync(Req(HttpMethod::Get, server.Url("/", c.host))).Result();
        if (c.succeeds)
        {
            EXPECT_EQ(response.Status, 200) << c.name << response.ErrorText;
            EXPECT_EQ(Text(response.Body), "secure") << c.name;
        }
        else
        {
            EXPECT_EQ(response.Error, HttpError::Network) << c.name;
            // The connection must fail during the TLS handshake, before any part of the HTTP
            // request reaches the server.
            EXPECT_EQ(server.Requests().size(), 0u) << c.name;
        }
    }
    // The certificate files are needed until the last case has run. The loop uses EXPECT, which
    // does not return early, so a failed check still gets here.
    std::filesystem::remove_all(dir);
}

TEST(ConcurrencyHttpClient, RequestsFromManyThreadsAllComplete)
{
    HttpTestServer server;
    server.SetHandler(
        [](const HttpTestServer::Request& r) {
            // The reply repeats the path, which is different for each request, so a reply handed
            // to the wrong caller is noticed.
            return HttpTestServer::Reply{200, r.Target, "", false};
        });
    HttpClient client;
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // 6 threads with 10 requests each give the 60 good replies expected below. The threads share
    // one client and count through an atomic.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 10; ++i)
                {
                    auto path = "/t" + std::to_string(t) + "/" + std::to_string(i);
                    if (Text(client.SendAsync(Req(HttpMethod::Get, server.Url(path))).Result().Body) == path)
                        ++good;
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(good, 60);
}

} // namespace
