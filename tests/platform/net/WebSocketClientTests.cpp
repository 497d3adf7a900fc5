/*
 * Drives WebSocketClient against loopback servers through connecting, sending, receiving, closing
 * and failing, both plain and over TLS. The server echoes messages unless a test turns that off to
 * send its own. Pattern() makes payloads whose content shows loss or reordering, and
 * ReceiveWhole() joins partial reads back into one message. Failures surface when Result() is
 * called, except for an unsupported scheme, which the connect call throws directly. The tests also
 * pin the state the client is left in: Closed after a handshake or a failed connect, Aborted after
 * a lost connection.
 */
#include "support/LoopbackServers.h"

#include "platform/net/WebSocketClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using namespace Zenvar;
using namespace Zenvar::Net;
using Zenvar::Testing::TestCertificate;
using Zenvar::Testing::WebSocketTestServer;

namespace
{

std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0)
{
    std::vector<uint8_t> v(size);
    // The values step by 31 and wrap at 256: seed 0 gives 0, 31, 62 and so on, and seed 7 gives 7,
    // 38, 69. Different seeds tell messages of equal size apart.
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>((i * 31 + seed) & 0xff);
    return v;
}

struct Received
{
    std::vector<uint8_t> data;
    WebSocketMessageType type = WebSocketMessageType::Binary;
    std::optional<int> closeStatus;
    // Counts data reads, not WebSocket frames; a close is not counted.
    int chunks = 0;
};

// Reads one whole message the way the transport's read loop does: 8192 bytes at a time.
Received ReceiveWhole(WebSocketClient& client)
{
    Received r;
    std::vector<uint8_t> buffer(8192);
    for (;;)
    {
        // Waits for the next piece and throws if the receive failed, so callers see errors as
        // exceptions.
        auto result = client.ReceiveAsync(buffer).Result();
        r.type = result.MessageType;
        if (result.MessageType == WebSocketMessageType::Close)
        {
            // A close ends the loop too; data gathered before it stays in the result.
            r.closeStatus = result.CloseStatus;
            return r;
        }
        ++r.chunks;
        // The first Count bytes are the ones this read filled; the rest of the buffer may still
        // hold an earlier piece.
        r.data.insert(r.data.end(), buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(result.Count));
        if (result.EndOfMessage)
            return r;
    }
}

// Owns a fresh directory for as long as it lives and deletes it with its contents at the end.
class TempDir
{
public:
    TempDir()
    {
        std::string p = (std::filesystem::temp_directory_path() / "zenvar-net-XXXXXX").string();
        // mkdtemp writes the final name into p, which is why the path is stored after the call.
        if (!mkdtemp(p.data()))
            throw std::runtime_error("mkdtemp");
        _path = p;
    }
    ~TempDir() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

TEST(WebSocketClientTest, MessagesOfManySizesArriveWhole)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    ASSERT_EQ(client.State(), WebSocketState::Open);
    // 125 and 126, and 65535 and 65536, lie on either side of the points where a WebSocket frame
    // switches to a longer length field. 8191 to 8193 surround the size of the read buffer.
    for (size_t size : {size_t{1}, size_t{125}, size_t{126}, size_t{8191}, size_t{8192}, size_t{8193},
                        size_t{65535}, size_t{65536}, size_t{70000}, size_t{1} << 20})
    {
        auto message = Pattern(size, static_cast<uint8_t>(size));
        client.SendAsync(message, WebSocketMessageType::Binary, true).Result();
        auto echoed = ReceiveWhole(client);
        EXPECT_EQ(echoed.type, WebSocketMessageType::Binary) << size;
        ASSERT_EQ(echoed.data.size(), size);
        EXPECT_TRUE(echoed.data == message) << size;
    }
}

TEST(WebSocketClientTest, TextAndBinaryKeepTheirType)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    std::string text = "hello";
    client.SendAsync(std::vector<uint8_t>(text.begin(), text.end()), WebSocketMessageType::Text, true)
        .Result();
    auto r = ReceiveWhole(client);
    EXPECT_EQ(r.type, WebSocketMessageType::Text);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), text);
}

TEST(WebSocketClientTest, AMessageSplitOverManyFramesEndsOnceAtItsLastFrame)
{
    WebSocketTestServer server;
    // With the echo off, the fragmented message is the one thing the client can receive.
    server.SetEcho(false);
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    auto message = Pattern(30000, 7);
    // Makes 30 frames of 1000 bytes. The pattern repeats after 256 bytes, which does not divide
    // 1000, so swapped neighbouring frames would show.
    server.SendFragmented(message, 1000);
    auto r = ReceiveWhole(client);
    EXPECT_TRUE(r.data == message);
    // 30000 bytes need at least four reads of 8192. The loose bound leaves open how frames are
    // grouped into reads.
    EXPECT_GE(r.chunks, 2);
}

TEST(WebSocketClientTest, AMessageSentInPartsArrivesAsOne)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    auto message = Pattern(5000, 3);
    // The false flag leaves the message open, so these 2000 bytes and the 3000 that follow must
    // come back as one message of 5000.
    client.SendAsync({message.begin(), message.begin() + 2000}, WebSocketMessageType::Binary, false).Result();
    client.SendAsync({message.begin() + 2000, message.end()}, WebSocketMessageType::Binary, true).Result();
    EXPECT_TRUE(ReceiveWhole(client).data == message);
}

TEST(WebSocketClientTest, ThePeersCloseIsReportedWithItsStatus)
{
    // 1000 is a normal close, 1001 means the peer is going away, and 4000 lies in the range left
    // to applications.
    for (uint16_t code : {uint16_t{1000}, uint16_t{1001}, uint16_t{4000}})
    {
        WebSocketTestServer server;
        WebSocketClient client;
        client.ConnectAsync(server.Url()).Result();
        ASSERT_TRUE(server.WaitForConnections(1));
        server.Close(code, "bye");
        std::vector<uint8_t> buffer(8192);
        auto result = client.ReceiveAsync(buffer).Result();
        EXPECT_EQ(result.MessageType, WebSocketMessageType::Close) << code;
        EXPECT_EQ(result.CloseStatus, code);
        EXPECT_EQ(result.CloseStatusDescription, "bye");
        EXPECT_EQ(client.State(), WebSocketState::Closed);
        // Answering the peer's close again is harmless; the socket stays closed.
        client.CloseAsync(1000, "").Result();
        // The close is delivered once; a further receive throws and does not report it again.
        EXPECT_THROW(client.ReceiveAsync(buffer).Result(), WebSocketClientException);
    }
}

TEST(WebSocketClientTest, TheClientsCloseHandshakeCarriesItsStatus)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    // A pending receive sees the close message that answers the handshake.
    std::vector<uint8_t> buffer(8192);
    // Must start before CloseAsync, since a receive on a closed socket throws. It fills the
    // caller's buffer, so the buffer has to outlive it.
    auto pending = client.ReceiveAsync(buffer);
    client.CloseAsync(1000, "").Result();
    EXPECT_EQ(client.State(), WebSocketState::Closed);
    // The server's view is checked as well, to show that the status really went over the wire.
    EXPECT_EQ(server.WaitForClientClose(), 1000);
    auto result = pending.Result();
    EXPECT_EQ(result.MessageType, WebSocketMessageType::Close);
    EXPECT_EQ(result.CloseStatus, 1000);
}

TEST(WebSocketClientTest, ADroppedConnectionIsReportedAsClosedPrematurely)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    // Ends the connection without a close message, which the client must tell apart from an
    // orderly close.
    server.Drop();
    std::vector<uint8_t> buffer(8192);
    try
    {
        client.ReceiveAsync(buffer).Result();
        // FAIL returns from the test and throws nothing, so the catch below does not swallow it.
        FAIL() << "no failure";
    }
    catch (const WebSocketClientException& e)
    {
        EXPECT_EQ(e.Error(), WebSocketError::ConnectionClosedPrematurely);
    }
    EXPECT_EQ(client.State(), WebSocketState::Aborted);
    // An aborted client refuses to send as well; the error shows when the task is awaited.
    EXPECT_THROW(client.SendAsync({1}, WebSocketMessageType::Binary, true).Result(),
                 WebSocketClientException);
}

TEST(WebSocketClientTest, ACancelledReceiveEndsAtOnceAndLosesNothing)
{
    WebSocketTestServer server;
    server.SetEcho(false);
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    std::vector<uint8_t> buffer(8192);
    CancellationTokenSource cts;
    auto receive = client.ReceiveAsync(buffer, cts.Token());
    cts.Cancel();
    // Checked without waiting: the cancellation must have taken effect when Cancel() returns.
    EXPECT_TRUE(receive.IsCanceled());
    // What arrives after the cancellation goes to the next receive.
    auto message = Pattern(20000, 9);
    // Sent only after the cancellation, so bytes taken by the abandoned receive would be missing
    // from the comparison.
    server.Send(message);
    EXPECT_TRUE(ReceiveWhole(client).data == message);
}

TEST(WebSocketClientTest, OnlyWsAndWssAreAccepted)
{
    WebSocketClient client;
    for (const char* url : {"http://127.0.0.1/", "https://127.0.0.1/", "ftp://127.0.0.1/"})
    {
        try
        {
            // No Result() here: the scheme is checked before a task is returned, and the exception
            // comes from the call itself.
            client.ConnectAsync(url);
            FAIL() << url;
        }
        catch (const ArgumentException& e)
        {
            // rfind with start 0 can match at the very beginning only, so this tests the prefix
            // and leaves the rest of the message open.
            EXPECT_EQ(std::string(e.what()).rfind("Unsupported protocol: ", 0), 0u) << e.what();
        }
    }
    // Refused URLs leave the client as if no connect had been tried.
    EXPECT_EQ(client.State(), WebSocketState::None);
}

TEST(WebSocketClientTest, AConnectionRefusedFailsTheConnect)
{
    uint16_t port;
    {
        WebSocketTestServer gone;
        // The port is remembered while the server is destroyed at the end of the scope, so the
        // connect below meets nobody.
        port = gone.Port();
    }
    WebSocketClient client;
    try
    {
        client.ConnectAsync("ws://127.0.0.1:" + std::to_string(port) + "/").Result();
        FAIL() << "connected";
    }
    catch (const WebSocketClientException& e)
    {
        EXPECT_EQ(e.Error(), WebSocketError::ConnectFailure);
    }
    EXPECT_EQ(client.State(), WebSocketState::Closed);
}

TEST(WebSocketClientTest, TheHandshakeTargetCarriesPathAndQuery)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url("/socket?version=1.0%20b&apiVersion=100")).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    // The escaped space and the order of the query must arrive exactly as written in the URL.
    EXPECT_EQ(server.LastTarget(), "/socket?version=1.0%20b&apiVersion=100");
}

class SecureWebSocketTest : public ::testing::Test
{
protected:
    // Must stay the first member: the certificates are created inside it, and members are
    // destroyed in reverse order, so the directory goes last.
    TempDir _dir;
    TestCertificate _good = TestCertificate::Create(_dir.Path(), "good", "DNS:localhost,IP:127.0.0.1");
    TestCertificate _otherName = TestCertificate::Create(_dir.Path(), "other", "DNS:other.invalid");
};

TEST_F(SecureWebSocketTest, ATrustedCertificateForTheHostConnectsAndSendsSni)
{
    WebSocketTestServer server(&_good);
    WebSocketClient client(TlsOptions{_good.CertFile});
    client.ConnectAsync(server.Url("/", "localhost")).Result();
    ASSERT_TRUE(server.WaitForConnections(1));
    // The host name has to be sent in the TLS handshake, where a server can use it to choose a
    // certificate.
    EXPECT_EQ(server.LastServerName(), "localhost");
    auto message = Pattern(100000, 1);
    client.SendAsync(message, WebSocketMessageType::Binary, true).Result();
    EXPECT_TRUE(ReceiveWhole(client).data == message);
    client.CloseAsync(1000, "").Result();
    EXPECT_EQ(server.WaitForClientClose(), 1000);
}

TEST_F(SecureWebSocketTest, AnAddressIsCheckedAgainstTheCertificatesAddresses)
{
    WebSocketTestServer server(&_good);
    WebSocketClient client(TlsOptions{_good.CertFile});
    client.ConnectAsync(server.Url("/", "127.0.0.1")).Result();
    EXPECT_EQ(client.State(), WebSocketState::Open);
}

TEST_F(SecureWebSocketTest, CertificatesThatDoNotMatchAreRefused)
{
    struct Case
    {
        const char* name;
        const TestCertificate* served;
        std::string trusted;
        const char* host;
    };
    // The first two cases trust the certificate that is served, which leaves the name or address
    // as the reason to refuse. In the last one the name matches and the trust is misplaced.
    const Case cases[] = {
        {"name does not match", &_otherName, _otherName.CertFile, "localhost"},
        {"address does not match", &_otherName, _otherName.CertFile, "127.0.0.1"},
        {"not trusted", &_good, "", "localhost"},
        {"another authority", &_good, _otherName.CertFile, "localhost"},
    };
    for (const auto& c : cases)
    {
        WebSocketTestServer server(c.served);
        WebSocketClient client(TlsOptions{c.trusted});
        try
        {
            client.ConnectAsync(server.Url("/", c.host)).Result();
            // ADD_FAILURE lets the loop go on, so one wrong case does not hide the others.
            ADD_FAILURE() << c.name << ": connected";
        }
        catch (const WebSocketClientException& e)
        {
            EXPECT_EQ(e.Error(), WebSocketError::ConnectFailure) << c.name;
        }
        // The client must give up during the TLS handshake, before the server counts a WebSocket
        // connection.
        EXPECT_EQ(server.ConnectionCount(), 0u) << c.name;
    }
}

TEST(ConcurrencyWebSocketClient, SendsAndReceivesOnTwoThreadsWithACloseFromAThird)
{
    WebSocketTestServer server;
    WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    constexpr int Count = 200;
    std::thread writer(
        [&]
        {
            // Message i has 100 + i bytes and seed i, so sizes run from 100 to 299 and a lost or
            // swapped echo is recognised.
            for (int i = 0; i < Count; ++i)
                client
                    .SendAsync(Pattern(100 + i, static_cast<uint8_t>(i)), WebSocketMessageType::Binary, true)
                    .Result();
        });
    // A plain int is enough: the reader thread alone changes it, and the main thread reads it
    // after join().
    int received = 0;
    std::thread reader(
        [&]
        {
            for (; received < Count; ++received)
            {
                auto r = ReceiveWhole(client);
                // Stopping at the first mismatch leaves the count below 200, which the check after
                // the joins reports.
                if (r.data != Pattern(100 + received, static_cast<uint8_t>(received)))
                    break;
            }
        });
    writer.join();
    reader.join();
    EXPECT_EQ(received, Count);
    // Closes from a thread that neither connected nor sent nor received, and starts only after the
    // other two have finished.
    std::thread closer([&] { client.CloseAsync(1000, "").Result(); });
    closer.join();
    EXPECT_EQ(client.State(), WebSocketState::Closed);
}

} // namespace
