/*
 * Drives a server, its client and its connection without a network: frames built with Envelope are
 * pushed into Receive, and whatever is sent back is collected in memory and decoded again. A
 * received frame is verified first, then passed to the service registered for its type, while
 * keep-alives are also answered by the connection itself. The fixture registers its services, then
 * connects one client, and the tests look at three records: frames sent, messages seen by each
 * service, and connect or disconnect events. The last tests use a bare connection to check how
 * handlers are added and removed, also from several threads.
 */
#include "protocol/Envelope.h"
#include "protocol/Schema.h"
#include "protocol/server/NetworkServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace fbs::networking::socket;
using Zenvar::Server::FlatBufferClient;
using Zenvar::Server::NetworkConnection;
using Zenvar::Server::NetworkServer;
using Zenvar::Server::NetworkService;
namespace Envelope = Zenvar::Protocol::Envelope;

// The in-memory transport: frames sent to the peer are kept in order.
class MemoryConnection : public NetworkConnection
{
public:
    using NetworkConnection::NetworkConnection;
    using NetworkConnection::Send;

    // Replies, errors and keep-alive answers end up here as complete frames. Declaring this
    // overload would hide the base's other Send overloads, which is why they are brought in by the
    // using-declaration above.
    void Send(std::vector<uint8_t> payload) override { Sent.push_back(std::move(payload)); }

    std::vector<std::vector<uint8_t>> Sent;
};

// Holds copies, not the message itself: a ClientMessage is a view into the frame's bytes, and the
// tests pass frames as temporaries that are gone once Receive returns.
struct Received
{
    std::string UserId;
    ClientServiceType Type;
    // Empty when the frame carried no id, which is distinct from an id that is an empty string.
    std::optional<std::string> Id;
};

class RecordingService : public NetworkService<FlatBufferClient>
{
public:
    // Only records and never replies, so any frame found in Sent must come from somewhere other
    // than the service.
    void OnMessage(FlatBufferClient& client, const ClientMessage& message) override
    {
        auto id = Envelope::Id(message);
        Messages.push_back(
            {client.UserId(), message.Type(), id ? std::optional<std::string>(*id) : std::nullopt});
    }

    std::vector<Received> Messages;
};

class TestServer : public NetworkServer<FlatBufferClient>
{
public:
    using NetworkServer::Use;

    // Both hooks write to this one list, so a test can check the order of connects and disconnects
    // against each other.
    std::vector<std::string> Events;

protected:
    void OnConnect(FlatBufferClient& client) override { Events.push_back("connect " + client.UserId()); }
    void OnDisconnect(FlatBufferClient& client) override
    {
        Events.push_back("disconnect " + client.UserId());
    }
};

std::vector<uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder)
{
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// A null room or instance leaves that field out of the event. The id needs the explicit test
// below, because building a string_view from a null pointer is undefined.
std::vector<uint8_t> KeepAliveFrame(const char* id, const char* room, bool spectating, const char* instance)
{
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(CreateKeepAliveEventDirect(builder, room, spectating, instance));
    return Envelope::BuildClientMessage(ClientServiceType::KeepAlive, Finished(builder),
                                        id ? std::optional<std::string_view>(id) : std::nullopt);
}

// The request is wrapped in a ClientContent union, with the tag naming its type. Unlike in
// KeepAliveFrame, the id must not be null here, since it is turned into a string_view directly.
std::vector<uint8_t> UserFrame(const char* id)
{
    flatbuffers::FlatBufferBuilder builder;
    const auto request = user::CreateGetUserProfileRequestDirect(builder, nullptr, "someone");
    builder.Finish(
        user::CreateClientContent(builder, user::AnyClientContent::GetUserProfileRequest, request.Union()));
    return Envelope::BuildClientMessage(ClientServiceType::User, Finished(builder), id);
}

class NetworkServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        connection = std::make_shared<MemoryConnection>("user-1");
        client = std::make_shared<FlatBufferClient>(connection);
        keepAliveService = std::make_shared<RecordingService>();
        userService = std::make_shared<RecordingService>();
        server.Use(ClientServiceType::KeepAlive, keepAliveService);
        server.Use(ClientServiceType::User, userService);
        // Runs the connect hook, so each test starts with "connect user-1" already in the server's
        // events.
        server.Connect(client);
    }

    TestServer server;
    std::shared_ptr<MemoryConnection> connection;
    std::shared_ptr<FlatBufferClient> client;
    std::shared_ptr<RecordingService> keepAliveService;
    std::shared_ptr<RecordingService> userService;
};

TEST_F(NetworkServerTest, KeepAliveIsAnsweredWithTheSameIdAndFieldsAndReachesItsService)
{
    connection->Receive(KeepAliveFrame("X", "R", true, "I"));

    // The keep-alive service is a recorder that sends nothing, so this single frame is the
    // connection's own answer.
    ASSERT_EQ(connection->Sent.size(), 1u);
    const auto frame = Envelope::ReadServerMessage(connection->Sent[0]);
    EXPECT_EQ(frame->Type(), ServerServiceType::KeepAlive);
    EXPECT_EQ(Envelope::Id(*frame), "X");
    const auto answer = Envelope::ReadPayload<KeepAliveEvent>(*frame);
    EXPECT_EQ(answer->RoomId()->str(), "R");
    EXPECT_TRUE(answer->Spectating());
    EXPECT_EQ(answer->InstanceId()->str(), "I");

    // Being answered doesn't use the frame up: it still goes on to the service registered for
    // keep-alives.
    ASSERT_EQ(keepAliveService->Messages.size(), 1u);
    EXPECT_EQ(keepAliveService->Messages[0].UserId, "user-1");
    EXPECT_EQ(keepAliveService->Messages[0].Id, "X");
    EXPECT_TRUE(userService->Messages.empty());
}

TEST_F(NetworkServerTest, KeepAliveWithoutFieldsIsAnsweredWithoutThem)
{
    // Absent fields must come back absent: the id, room and instance are checked for null below,
    // so an answer that filled in empty strings would fail.
    connection->Receive(KeepAliveFrame(nullptr, nullptr, false, nullptr));
    ASSERT_EQ(connection->Sent.size(), 1u);
    const auto frame = Envelope::ReadServerMessage(connection->Sent[0]);
    EXPECT_EQ(frame->Id(), nullptr);
    const auto answer = Envelope::ReadPayload<KeepAliveEvent>(*frame);
    EXPECT_EQ(answer->RoomId(), nullptr);
    EXPECT_EQ(answer->InstanceId(), nullptr);
    EXPECT_FALSE(answer->Spectating());
}

TEST_F(NetworkServerTest, FrameIsHandedToTheServiceOfItsType)
{
    connection->Receive(UserFrame("abc"));
    ASSERT_EQ(userService->Messages.size(), 1u);
    EXPECT_EQ(userService->Messages[0].Type, ClientServiceType::User);
    EXPECT_EQ(userService->Messages[0].Id, "abc");
    EXPECT_TRUE(connection->Sent.empty());
}

TEST_F(NetworkServerTest, FrameOfATypeWithoutServiceProducesNothing)
{
    // As a root offset these bytes would point far outside the payload, so any attempt to parse
    // them would throw. Receive returning normally shows that the payload of an unhandled type is
    // left alone.
    const std::vector<uint8_t> unread{1, 2, 3, 4};
    connection->Receive(Envelope::BuildClientMessage(ClientServiceType::Inbox, unread, "id"));
    EXPECT_TRUE(connection->Sent.empty());
    EXPECT_TRUE(userService->Messages.empty());
    EXPECT_TRUE(keepAliveService->Messages.empty());
}

TEST_F(NetworkServerTest, SendErrorSendsAnErrorFrameWithoutIdAndEveryFlagFalse)
{
    connection->SendError("Something went wrong");
    ASSERT_EQ(connection->Sent.size(), 1u);
    const auto frame = Envelope::ReadServerMessage(connection->Sent[0]);
    EXPECT_EQ(frame->Type(), ServerServiceType::Error);
    EXPECT_EQ(frame->Id(), nullptr);
    const auto error = Envelope::ReadPayload<fbs::networking::ErrorResponse>(*frame);
    EXPECT_EQ(error->Message()->str(), "Something went wrong");
    // Joining the flags with "or" makes the check fail if even one of them is set; a plain error
    // message must not log the user out or trigger any of the other reactions.
    EXPECT_FALSE(error->Logout() || error->ForcedUpdate() || error->Redirect() || error->Maintenance() ||
                 error->PinAuthRequired());
    EXPECT_EQ(error->SuspensionError(), nullptr);
}

TEST_F(NetworkServerTest, SendWrapsThePayloadInAServerFrame)
{
    const std::vector<uint8_t> payload{9, 8, 7};
    // Calling through the base shows that its Send with a type and an id builds the frame and then
    // reaches the overridden Send by virtual dispatch. The payload 9, 8, 7 is no FlatBuffer, so it
    // has to be carried as opaque bytes.
    NetworkConnection& base = *connection;
    base.Send(ServerServiceType::Shop, payload, "reply-id");
    const auto frame = Envelope::ReadServerMessage(connection->Sent.at(0));
    EXPECT_EQ(frame->Type(), ServerServiceType::Shop);
    EXPECT_EQ(Envelope::Id(*frame), "reply-id");
    EXPECT_EQ(std::vector<uint8_t>(frame->Payload()->begin(), frame->Payload()->end()), payload);
}

TEST_F(NetworkServerTest, AfterDisconnectFramesNoLongerReachTheServices)
{
    // Disconnecting detaches the client from the services but doesn't close the connection, which
    // goes on accepting frames. Of the two frames below, only the keep-alive produces a reply.
    server.Disconnect(client);
    connection->Receive(UserFrame("abc"));
    connection->Receive(KeepAliveFrame("X", "R", false, "I"));
    EXPECT_TRUE(userService->Messages.empty());
    EXPECT_TRUE(keepAliveService->Messages.empty());
    EXPECT_EQ(connection->Sent.size(), 1u); // the connection itself still answers the keep-alive
    EXPECT_TRUE(server.Clients().empty());
}

TEST_F(NetworkServerTest, KeepsClientsInConnectionOrderAndCallsTheHooks)
{
    auto second = std::make_shared<FlatBufferClient>(std::make_shared<MemoryConnection>("user-2"));
    auto third = std::make_shared<FlatBufferClient>(std::make_shared<MemoryConnection>("user-3"));
    server.Connect(second);
    server.Connect(third);
    server.Disconnect(second);
    // The event list below has a single "disconnect user-2", so the hook runs only for a client
    // that was really removed.
    server.Disconnect(second); // not connected any more: nothing happens
    const auto clients = server.Clients();
    // Removing the middle client must leave the others in their order: user-1, user-2, user-3
    // becomes user-1, user-3. The size is asserted first because the lines after it index the
    // vector.
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0], client);
    EXPECT_EQ(clients[1], third);
    EXPECT_EQ(server.Events, (std::vector<std::string>{"connect user-1", "connect user-2", "connect user-3",
                                                       "disconnect user-2"}));
}

TEST_F(NetworkServerTest, UseReplacesTheEarlierServiceOfAType)
{
    auto replacement = std::make_shared<RecordingService>();
    // The client was connected in SetUp, before this call, so a replacement also takes effect for
    // clients that are already connected. Use also tells the service which server and type it
    // belongs to, as the next two checks show.
    server.Use(ClientServiceType::User, replacement);
    EXPECT_EQ(replacement->Server(), &server);
    EXPECT_EQ(replacement->Type(), ClientServiceType::User);
    connection->Receive(UserFrame("abc"));
    EXPECT_TRUE(userService->Messages.empty());
    EXPECT_EQ(replacement->Messages.size(), 1u);
}

TEST_F(NetworkServerTest, DamagedFramesAreRejectedBeforeAnyoneSeesThem)
{
    auto frame = UserFrame("abc");
    // Cutting off the end breaks the envelope itself, so the frame is refused before its type or
    // payload matters.
    frame.resize(frame.size() - 6);
    EXPECT_THROW(connection->Receive(frame), Zenvar::Protocol::InvalidMessageException);

    // Here the envelope is valid and only the payload is broken, with a root offset of 0x7fffffff.
    // The connection has to read a keep-alive in order to answer it, so this throws before a reply
    // is sent or the service is called.
    const std::vector<uint8_t> notAKeepAlive{0xff, 0xff, 0xff, 0x7f};
    EXPECT_THROW(
        connection->Receive(Envelope::BuildClientMessage(ClientServiceType::KeepAlive, notAKeepAlive, "X")),
        Zenvar::Protocol::InvalidMessageException);
    EXPECT_TRUE(userService->Messages.empty());
    EXPECT_TRUE(keepAliveService->Messages.empty());
    EXPECT_TRUE(connection->Sent.empty());
}

TEST(NetworkConnectionTest, HandlerAddedTwiceIsRemovedOneAtATime)
{
    MemoryConnection connection("user");
    int calls = 0;
    // The same handler object is used for adding and removing, because removal has to find the
    // registration that belongs to it.
    NetworkConnection::MessageHandler handler([&](const ClientMessage&) { ++calls; });
    connection.AddMessageReceived(handler);
    connection.AddMessageReceived(handler);
    connection.Receive(UserFrame("a"));
    EXPECT_EQ(calls, 2);
    // Takes away one registration, not both. The count goes from 2 to 3 with the next frame, and
    // after the second removal it stays at 3.
    connection.RemoveMessageReceived(handler);
    connection.Receive(UserFrame("b"));
    EXPECT_EQ(calls, 3);
    connection.RemoveMessageReceived(handler);
    // By now nothing is registered, so this extra removal must do nothing.
    connection.RemoveMessageReceived(handler);
    connection.Receive(UserFrame("c"));
    EXPECT_EQ(calls, 3);
}

// Handlers are added and removed on other threads while frames arrive.
TEST(ConcurrencyNetworkConnectionTest, HandlersChangeSafelyWhileFramesArrive)
{
    MemoryConnection connection("user");
    std::atomic<int> calls{0};
    // Stays registered for the whole run, so it must see each frame exactly once however the other
    // handlers come and go.
    NetworkConnection::MessageHandler steady([&](const ClientMessage&) { ++calls; });
    connection.AddMessageReceived(steady);
    const auto frame = UserFrame("a");
    std::atomic<bool> done{false};
    std::vector<std::thread> changers;
    for (int t = 0; t < 3; ++t)
        changers.emplace_back(
            [&]
            {
                while (!done)
                {
                    // A new handler in each round keeps the handler list changing. It is destroyed
                    // when the round ends, possibly while the main thread is still delivering a
                    // frame, so delivery must not depend on this local object staying alive.
                    NetworkConnection::MessageHandler passing([](const ClientMessage&) {});
                    connection.AddMessageReceived(passing);
                    connection.RemoveMessageReceived(passing);
                }
            });
    for (int i = 0; i < 2000; ++i)
        connection.Receive(frame);
    // Must be set before the joins, since the changer threads loop until they see it.
    done = true;
    for (auto& thread : changers)
        thread.join();
    // Fewer calls would mean that a change to the list made a frame miss the steady handler, and
    // more would mean it was called twice for one frame.
    EXPECT_EQ(calls.load(), 2000);
}

} // namespace
