/*
 * Runs ThreadedWebSocket against a loopback server and checks sending, receiving, close codes and
 * the redaction of credentials in URLs. Two kinds of time meet here: the harness clock moves only
 * when stepped and paces the write loop, while pool threads and the server run in real time and
 * have to be waited for. Connecting therefore runs as an operation that the harness steps to its
 * end, and reads are polled between steps. The last two tests need neither a server nor a harness.
 */
#include "support/LoopbackServers.h"
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "core/AsyncStats.h"
#include "session/LogRedaction.h"
#include "session/ThreadedWebSocket.h"
#include "session/WebSocketExceptions.h"

#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <thread>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;
using Zenvar::Testing::WebSocketTestServer;

namespace
{

// 13 and 256 share no factor, so any 256 neighbouring bytes all differ, and a chunk that is lost,
// repeated or shifted shows up in the comparison. The seed sets the first byte.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 13 + seed);
    return v;
}

class ThreadedWebSocketTest : public ::testing::Test
{
protected:
    // Taken in the body, after the harness and the server have been built, so contexts they may
    // hold already count as part of the baseline.
    ThreadedWebSocketTest() { _baseline = AsyncStats::ContextCount.Value(); }
    // Sockets local to a test are destroyed before this runs, but their loops may still be ending.
    // The harness is stepped until the number of live contexts is back at the baseline.
    ~ThreadedWebSocketTest() override
    {
        // The write loop's 10 ms wait is not cancellable: time must move for it to end.
        _harness.StepUntil([&] { return AsyncStats::ContextCount.Value() <= _baseline; });
    }

    // Runs the connect as an operation on the main thread; its failure, if any.
    std::exception_ptr TryConnect(ThreadedWebSocket& ws)
    {
        // Held by shared pointers that the coroutine copies, so they stay valid for it even if
        // stepping gives up and this function returns first.
        auto failure = std::make_shared<std::exception_ptr>();
        auto done = std::make_shared<bool>(false);
        Async::Run(
            [&ws, failure, done](AsyncContext c) -> Task<>
            {
                // Catching here means `done` is set on failure too, and the caller gets the
                // exception as a value. A null pointer stands for success.
                try
                {
                    co_await ws.ConnectAsync(c);
                }
                catch (...)
                {
                    *failure = std::current_exception();
                }
                *done = true;
            });
        EXPECT_TRUE(_harness.StepUntil([&] { return *done; }));
        return *failure;
    }

    void Connect(ThreadedWebSocket& ws)
    {
        ASSERT_FALSE(TryConnect(ws));
        ASSERT_TRUE(ws.IsConnected());
    }

    // Reads until `count` messages came or the read loop ended.
    std::vector<std::vector<uint8_t>> ReadMessages(ThreadedWebSocket& ws, size_t count)
    {
        std::vector<std::vector<uint8_t>> out;
        // An empty read returns false, which gives the harness another step in which a message can
        // arrive. Reading stops at `count`, so later messages stay queued.
        _harness.StepUntil(
            [&]
            {
                while (out.size() < count)
                {
                    auto m = ws.TryRead();
                    if (!m)
                        return false;
                    out.push_back(std::move(*m));
                }
                return true;
            });
        return out;
    }

    // Waits, bounded in real time, for a state that pool threads reach on their own.
    static bool WaitFor(const std::function<bool()>& done)
    {
        // Uses the real steady clock, because the harness clock does not advance while the test
        // waits here.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Messages still queued are handed out before the end is reported as an exception, so they are
    // read and dropped on the way there.
    bool WaitForReadEnd(ThreadedWebSocket& ws)
    {
        return _harness.StepUntil(
            [&]
            {
                try
                {
                    while (ws.TryRead())
                    {
                    }
                    return false;
                }
                catch (const WebSocketException&)
                {
                    return true;
                }
            });
    }

    int32_t _baseline = 0;
    EngineHarness _harness;
    WebSocketTestServer _server;
};

TEST_F(ThreadedWebSocketTest, MessagesGoOutAndComeBackWhole)
{
    ThreadedWebSocket ws(_server.Url());
    Connect(ws);
    std::vector<std::vector<uint8_t>> sent;
    // The sizes include both sides of the 8192 edge and one far above it. The seed is the size
    // modulo 256, so 8192 starts at 0, 8193 at 1 and 200000 at 64.
    for (size_t size : {size_t{1}, size_t{1024}, size_t{8192}, size_t{8193}, size_t{200000}})
        sent.push_back(Pattern(size, static_cast<uint8_t>(size)));
    for (auto& m : sent)
        ws.Write(m);
    auto received = ReadMessages(ws, sent.size());
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(received[i] == sent[i]) << i;
}

TEST_F(ThreadedWebSocketTest, TheWriteLoopSendsOneMessagePerTenMilliseconds)
{
    // With echo off, what the server has collected is the only measure of what was sent.
    _server.SetEcho(false);
    ThreadedWebSocket ws(_server.Url());
    Connect(ws);
    // The write loop parks on its 10 ms timer once the clock stops; from there on each
    // tick of 10 ms lets exactly one queued message out.
    auto parked = [&] { return WaitFor([&] { return _harness.Clock().PendingTimers() >= 1; }); };
    // Waits for the loop to be on its timer before anything is queued, so the messages cannot slip
    // out in a round that is still running.
    ASSERT_TRUE(parked());
    ws.Write({});
    ws.Write({1});
    ws.Write({2});
    ws.Write({3});
    // With the clock held still nothing goes out.
    EXPECT_TRUE(_server.WaitForMessages(0).empty());
    // The first tick passes over the empty write and still sends {1}, so an empty message costs no
    // turn. The second tick sends {2}, the third {3}, and a fourth finds nothing left.
    _harness.Step(1, 10);
    auto first = _server.WaitForMessages(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], std::vector<uint8_t>{1});
    // Once the loop is back on its timer its round is over, so the count below is final for this
    // tick and not just read too early.
    ASSERT_TRUE(parked());
    EXPECT_EQ(_server.WaitForMessages(0).size(), 1u);
    _harness.Step(1, 10);
    EXPECT_EQ(_server.WaitForMessages(2).size(), 2u);
    ASSERT_TRUE(parked());
    _harness.Step(1, 10);
    auto all = _server.WaitForMessages(3);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], std::vector<uint8_t>{2});
    EXPECT_EQ(all[2], std::vector<uint8_t>{3});
    // The empty write never goes out.
    ASSERT_TRUE(parked());
    _harness.Step(1, 10);
    ASSERT_TRUE(parked());
    EXPECT_EQ(_server.WaitForMessages(0).size(), 3u);
}

TEST_F(ThreadedWebSocketTest, AServerMessageSplitOverFramesIsQueuedOnceWhole)
{
    _server.SetEcho(false);
    ThreadedWebSocket ws(_server.Url());
    Connect(ws);
    ASSERT_TRUE(_server.WaitForConnections(1));
    auto message = Pattern(50000, 5);
    _server.SendFragmented(message, 3000);
    // Sent straight after the split message to mark its end: if frames were queued singly, the
    // second entry would be another piece and not {7}.
    _server.Send({7});
    auto received = ReadMessages(ws, 2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0] == message);
    EXPECT_EQ(received[1], std::vector<uint8_t>{7});
}

TEST_F(ThreadedWebSocketTest, APeerCloseRecordsItsCodeAndQueuedMessagesStayReadable)
{
    struct Case
    {
        // The code the server puts on the wire, beside the value the socket is expected to record
        // for it.
        uint16_t peer;
        WebSocketCloseCode recorded;
    };
    // 1000 and 1001 map to named values, whereas 4000 has none of its own here and is recorded as
    // Undefined.
    for (auto c : {Case{1000, WebSocketCloseCode::Normal}, Case{1001, WebSocketCloseCode::Away},
                   Case{4000, WebSocketCloseCode::Undefined}})
    {
        // Each case ends its connection, so it gets a server and a socket of its own.
        WebSocketTestServer server;
        server.SetEcho(false);
        ThreadedWebSocket ws(server.Url());
        Connect(ws);
        ASSERT_TRUE(server.WaitForConnections(1));
        server.Send({1, 2, 3});
        server.Close(c.peer, "done");
        // Let the loop end before anything is read: the message stays queued.
        ASSERT_TRUE(_harness.StepUntil(
            [&] { return !ws.IsConnected() && ws.CloseCode() != WebSocketCloseCode::NotSet; }));
        EXPECT_EQ(ws.CloseCode(), c.recorded) << c.peer;
        ASSERT_TRUE(_harness.StepUntil(
            [&]
            {
                // The queued message comes out first; the exception that follows marks the end of
                // the stream and finishes the wait.
                try
                {
                    auto m = ws.TryRead();
                    if (m)
                    {
                        EXPECT_EQ(*m, (std::vector<uint8_t>{1, 2, 3}));
                    }
                    return false;
                }
                catch (const WebSocketException&)
                {
                    return true;
                }
            }));
    }
}

TEST_F(ThreadedWebSocketTest, CloseRecordsItsCodeButSendsTheNormalClosure)
{
    ThreadedWebSocket ws(_server.Url());
    Connect(ws);
    // The two sides see different codes: the server receives 1000, while the socket keeps Away.
    // The first code stays, so neither the second Close nor the end of the read loop replaces it.
    ws.Close(WebSocketCloseCode::Away);
    EXPECT_EQ(_server.WaitForClientClose(), 1000);
    EXPECT_EQ(ws.CloseCode(), WebSocketCloseCode::Away);
    ws.Close(WebSocketCloseCode::Normal);
    EXPECT_EQ(ws.CloseCode(), WebSocketCloseCode::Away);
    EXPECT_TRUE(WaitForReadEnd(ws));
    EXPECT_EQ(ws.CloseCode(), WebSocketCloseCode::Away);
    EXPECT_FALSE(ws.IsConnected());
}

TEST_F(ThreadedWebSocketTest, ADroppedConnectionIsReportedAsLost)
{
    ThreadedWebSocket ws(_server.Url());
    Connect(ws);
    ASSERT_TRUE(_server.WaitForConnections(1));
    // No close handshake takes place here, so there is no code from the peer and the socket
    // records Away itself.
    _server.Drop();
    EXPECT_TRUE(WaitForReadEnd(ws));
    EXPECT_EQ(ws.CloseCode(), WebSocketCloseCode::Away);
}

TEST_F(ThreadedWebSocketTest, AFailedConnectRecordsAbnormal)
{
    uint16_t port;
    {
        // The server lives just long enough to be given a port. Once it is gone nothing listens
        // there, and the connect is refused.
        WebSocketTestServer gone;
        port = gone.Port();
    }
    ThreadedWebSocket ws("ws://127.0.0.1:" + std::to_string(port) + "/?token=secret");
    EXPECT_TRUE(TryConnect(ws));
    EXPECT_EQ(ws.CloseCode(), WebSocketCloseCode::Abnormal);
    EXPECT_FALSE(ws.IsConnected());
    // The URL carries a token, and a failed connect must not put it into the log.
    EXPECT_FALSE(_harness.Log().Contains("secret"));
}

TEST(WebSocketTest, OnlyWsAndWssAreAccepted)
{
    // The scheme is checked in the constructor, before any connect. The message names the scheme
    // alone, so the first URL gives "Unsupported protocol: http".
    for (const char* url : {"http://127.0.0.1/", "https://h/", "ftp://h/"})
    {
        try
        {
            ThreadedWebSocket ws(url);
            FAIL() << url;
        }
        catch (const ArgumentException& e)
        {
            std::string expected = std::string("Unsupported protocol: ") +
                                   std::string(url).substr(0, std::string(url).find(':'));
            EXPECT_EQ(e.what(), expected);
        }
    }
    // Construction opens no connection, so the host does not have to exist.
    EXPECT_NO_THROW(ThreadedWebSocket("wss://h/?a=1&"));
}

TEST(LogRedactionTest, CredentialsInQueriesAreRedacted)
{
    // Only values of credential parameters are replaced, up to the next & or #. The names match
    // inside longer ones and in capitals, as in sessionToken and Password, while userId, an empty
    // value and the word token in a path stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"wss://h/ws?version=1&token=abc&userId=u", "wss://h/ws?version=1&token=<redacted>&userId=u"},
        {"https://h/?sessionToken=x#f", "https://h/?sessionToken=<redacted>#f"},
        {"https://h/account/token?token=t", "https://h/account/token?token=<redacted>"},
        {"https://h/?Password=p&a=", "https://h/?Password=<redacted>&a="},
        {"https://h/path", "https://h/path"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(LogRedaction::RedactUrl(in), out);
    // ToString goes through the same redaction, so printing a socket does not reveal its token.
    EXPECT_EQ(ThreadedWebSocket("ws://h/?token=abc").ToString(), "ws://h/?token=<redacted>");
}

} // namespace
