/*
 * Builds server frames in memory, passes them to the dispatcher and checks which typed signal
 * comes out, if any. A payload is finished in a pooled builder, released as bytes, wrapped with a
 * service type and an id, and read back as a frame whose root is dispatched. Probes listen on the
 * signal of one content type and keep what arrives, so a probe has to exist before the dispatch it
 * observes. The fixture's fake room manager supplies the current room that room events are
 * filtered against.
 */
#include "protocol/Schema.h"
#include "session/FakeRoomManager.h"

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/InvalidMessageException.h"
#include "session/ServerMessage.h"
#include "session/ServerMessageDispatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace Zenvar;
namespace socket = fbs::networking::socket;
using ServerType = socket::ServerServiceType;

// Records what a channel raised while the probe lives.
template <class T> class Probe
{
public:
    // Runs after both members are initialized, so the delegate is complete when it is registered.
    Probe() { Signal<ServerMessage<T>>::AddListener(_listener); }
    ~Probe() { Signal<ServerMessage<T>>::RemoveListener(_listener); }
    // The listener captures this; a copied probe would hold a delegate that still fills the first
    // probe's list.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    const std::vector<ServerMessage<T>>& Received() const { return _received; }

private:
    std::vector<ServerMessage<T>> _received;
    SignalDelegate<ServerMessage<T>> _listener{[this](const ServerMessage<T>& m) { _received.push_back(m); }};
};

// The reference points into the frame, which must outlive its use. A temporary passed as
// Frame(MakeFrame(...)) lives until the end of the full expression, so it covers the Dispatch call
// around it.
socket::ServerMessage const& Frame(const Protocol::ServerFrame& frame)
{
    return frame.Root();
}

// Writes the envelope and reads it straight back, so each test passes through both directions of
// Envelope. The default id serves tests that do not look at it.
Protocol::ServerFrame MakeFrame(ServerType type, const std::vector<uint8_t>& payload,
                                std::optional<std::string> id = "0123456789abcdef01234567")
{
    return Protocol::Envelope::ReadServerMessage(Protocol::Envelope::BuildServerMessage(type, payload, id));
}

// Takes the builder by value: callers finish it first, move it in and must not use it afterwards.
std::vector<uint8_t> Finish(FlatBufferBuilderPtr fbb)
{
    return FlatBufferBuilderPool::ReleaseSizedByteArray(std::move(fbb));
}

// An iso-room or room frame: ServerContent {RoomId, tag, table}.
template <class TContent, class TTag>
std::vector<uint8_t>
RoomPayload(const std::string& roomId, TTag tag,
            const std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&)>& table)
{
    auto fbb = FlatBufferBuilderPool::Get();
    // The content table and the string are written before the outer table is opened, because
    // FlatBuffers does not allow one object to be built inside another.
    const auto content = table(*fbb);
    const auto room = fbb->CreateString(roomId);
    typename TContent::Builder builder(*fbb);
    // The 3D content calls its field InstanceId and the others RoomId. The test is made at compile
    // time because the branch not taken names a method that the type need not have.
    if constexpr (std::is_same_v<TContent, socket::room3D::ServerContent>)
        builder.add_InstanceId(room);
    else
        builder.add_RoomId(room);
    builder.add_Content_type(tag);
    builder.add_Content(content);
    fbb->Finish(builder.Finish());
    return Finish(std::move(fbb));
}

// The room id goes into the event itself as well as into the wrapper that RoomPayload builds
// around it.
flatbuffers::Offset<void> Chat(flatbuffers::FlatBufferBuilder& fbb, const std::string& roomId)
{
    return socket::room::CreateVWChatEventDirect(fbb, "hello", roomId.c_str(), "user-1").Union();
}

// Carries room-1 whatever id the wrapper holds, so a match on another instance can only come from
// the wrapper.
flatbuffers::Offset<void> Emote(flatbuffers::FlatBufferBuilder& fbb)
{
    return socket::room::CreateAvatarEmoteEventDirect(fbb, "client", "room-1").Union();
}

// A table without fields is enough where a test only asks whether a reply arrives and not what it
// says.
flatbuffers::Offset<void> Empty(flatbuffers::FlatBufferBuilder& fbb)
{
    return flatbuffers::Offset<void>(fbb.EndTable(fbb.StartTable()));
}

// The tag is a plain number so that values without an enum name, such as 200, can be sent. Without
// a table the offset stays null, giving a tag that has no content behind it.
std::vector<uint8_t> UserPayload(uint8_t tag, bool withTable = true)
{
    auto fbb = FlatBufferBuilderPool::Get();
    const auto table = withTable ? Empty(*fbb) : flatbuffers::Offset<void>();
    fbb->Finish(
        socket::user::CreateServerContent(*fbb, static_cast<socket::user::AnyServerContent>(tag), table));
    return Finish(std::move(fbb));
}

// Turns the outcome into text, so a single comparison covers both the message of a failure and its
// absence.
std::string FailureOf(const Protocol::ServerFrame& frame)
{
    try
    {
        ServerMessageDispatcher::Dispatch(Frame(frame));
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no failure)";
}

class ServerDispatch : public ::testing::Test
{
protected:
    // Starts without a current room; a test has to call Enter before room events get through.
    Testing::FakeRoomManager rooms;
};

TEST_F(ServerDispatch, RaisesTheTableWithTheFrameId)
{
    Probe<socket::user::GetUserProfileResponse> replies;
    ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::User, UserPayload(1), "abc")));
    ASSERT_EQ(replies.Received().size(), 1u);
    EXPECT_EQ(replies.Received()[0].Id, "abc");
    // Even a table with no fields set arrives as a real pointer.
    EXPECT_NE(replies.Received()[0].Content, nullptr);
}

TEST_F(ServerDispatch, ErrorAndKeepAliveFramesHaveTheirOwnChannels)
{
    Probe<fbs::networking::ErrorResponse> errors;
    Probe<socket::KeepAliveEvent> keepAlives;
    {
        auto fbb = FlatBufferBuilderPool::Get();
        // For errors and keep-alives the table is itself the root of the payload, with no
        // ServerContent and tag around it.
        fbb->Finish(fbs::networking::CreateErrorResponseDirect(*fbb, "no", true));
        ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::Error, Finish(std::move(fbb)), "req")));
    }
    {
        auto fbb = FlatBufferBuilderPool::Get();
        fbb->Finish(socket::CreateKeepAliveEventDirect(*fbb, "room"));
        ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::KeepAlive, Finish(std::move(fbb)))));
    }
    ASSERT_EQ(errors.Received().size(), 1u);
    EXPECT_EQ(errors.Received()[0].Id, "req");
    EXPECT_EQ(errors.Received()[0].Content->Message()->str(), "no");
    EXPECT_TRUE(errors.Received()[0].Content->Logout());
    ASSERT_EQ(keepAlives.Received().size(), 1u);
    EXPECT_EQ(keepAlives.Received()[0].Content->RoomId()->str(), "room");
}

// A listener may keep the table after the dispatch: the payload copy lives on.
TEST_F(ServerDispatch, ContentOutlivesTheFrame)
{
    Probe<socket::room::VWChatEvent> chats;
    // Without this the chat would be dropped by the room filter before it reached the probe.
    rooms.Enter("room-1");
    {
        const auto frame = MakeFrame(ServerType::IsoRoom,
                                     RoomPayload<socket::room::iso::ServerContent>(
                                         "room-1", socket::room::iso::AnyServerContent::room_VWChatEvent,
                                         [](auto& fbb) { return Chat(fbb, "room-1"); }));
        // The frame is destroyed at the closing brace, so the text read below must come from
        // memory that the message itself keeps.
        ServerMessageDispatcher::Dispatch(Frame(frame));
    }
    ASSERT_EQ(chats.Received().size(), 1u);
    EXPECT_EQ(chats.Received()[0].Content->Message()->str(), "hello");
}

TEST_F(ServerDispatch, RoomFilterDropsEventsOfOtherRoomsButNotReplies)
{
    Probe<socket::room::VWChatEvent> chats;
    Probe<socket::room::iso::GetRoomResponse> rooms_;
    const auto chatIn = [](const std::string& roomId)
    {
        return MakeFrame(ServerType::IsoRoom,
                         RoomPayload<socket::room::iso::ServerContent>(
                             roomId, socket::room::iso::AnyServerContent::room_VWChatEvent,
                             [roomId](auto& fbb) { return Chat(fbb, roomId); }));
    };
    // The reply names a room that is never entered, so its arrival shows that replies are not
    // compared with the current room.
    const auto roomReply =
        MakeFrame(ServerType::IsoRoom, RoomPayload<socket::room::iso::ServerContent>(
                                           "elsewhere", socket::room::iso::AnyServerContent::GetRoomResponse,
                                           [](auto& fbb) { return Empty(fbb); }));

    // No current room: events are dropped, replies arrive.
    ServerMessageDispatcher::Dispatch(Frame(chatIn("room-1")));
    ServerMessageDispatcher::Dispatch(Frame(roomReply));
    EXPECT_EQ(chats.Received().size(), 0u);
    EXPECT_EQ(rooms_.Received().size(), 1u);

    rooms.Enter("room-1");
    // The current room is room-1, so the chat for room-2 leaves the count at 0 and the next one,
    // for room-1, raises it to 1.
    ServerMessageDispatcher::Dispatch(Frame(chatIn("room-2")));
    EXPECT_EQ(chats.Received().size(), 0u);
    ServerMessageDispatcher::Dispatch(Frame(chatIn("room-1")));
    EXPECT_EQ(chats.Received().size(), 1u);
    ServerMessageDispatcher::Dispatch(Frame(roomReply));
    EXPECT_EQ(rooms_.Received().size(), 2u);

    // A destroyed room counts as none.
    rooms.DestroyRoom();
    ServerMessageDispatcher::Dispatch(Frame(chatIn("room-1")));
    EXPECT_EQ(chats.Received().size(), 1u);
}

TEST_F(ServerDispatch, ThreeDEventsMatchTheInstanceNotTheRoomId)
{
    Probe<socket::room::AvatarEmoteEvent> emotes;
    const auto emoteIn = [](const std::string& instanceId)
    {
        return MakeFrame(ServerType::Room3D,
                         RoomPayload<socket::room3D::ServerContent>(
                             instanceId, socket::room3D::AnyServerContent::room_AvatarEmoteEvent,
                             [](auto& fbb) { return Emote(fbb); }));
    };
    // The room now has two ids. A 3D frame naming room-1 is dropped although that is the room id,
    // while one naming instance-7 passes.
    rooms.Enter("room-1", fbs::room::RoomType::ThreeD, "instance-7");
    ServerMessageDispatcher::Dispatch(Frame(emoteIn("room-1")));
    EXPECT_EQ(emotes.Received().size(), 0u);
    ServerMessageDispatcher::Dispatch(Frame(emoteIn("instance-7")));
    EXPECT_EQ(emotes.Received().size(), 1u);

    // The same table from the room service (member 2) raises the same channel.
    rooms.Enter("room-1");
    // Sent through the other service and matched by room id this time, it brings the same probe
    // from 1 to 2.
    ServerMessageDispatcher::Dispatch(
        Frame(MakeFrame(ServerType::Room, RoomPayload<socket::room::ServerContent>(
                                              "room-1", socket::room::AnyServerContent::AvatarEmoteEvent,
                                              [](auto& fbb) { return Emote(fbb); }))));
    EXPECT_EQ(emotes.Received().size(), 2u);
}

TEST_F(ServerDispatch, IgnoredServicesRaiseNothingAndFailNothing)
{
    Probe<socket::user::GetUserProfileResponse> replies;
    // Given as numbers so that values without a named service can be tried; the trace shows which
    // one failed.
    for (const int type : {1, 9, 11, 12, 17, 200})
    {
        SCOPED_TRACE(type);
        // The payload would raise a profile reply under the User type, so an empty probe shows
        // that the service type alone decides here.
        EXPECT_EQ(FailureOf(MakeFrame(static_cast<ServerType>(type), UserPayload(1))), "(no failure)");
    }
    EXPECT_EQ(replies.Received().size(), 0u);
}

TEST_F(ServerDispatch, UnknownContentTypesFailNamingServiceAndMember)
{
    // A tag with a name is reported by that name, one without by its number: 0 gives NONE and 200
    // stays 200.
    EXPECT_EQ(FailureOf(MakeFrame(ServerType::User, UserPayload(0, false))),
              "Server message 'User.NONE` not handled");
    EXPECT_EQ(FailureOf(MakeFrame(ServerType::User, UserPayload(200, false))),
              "Server message 'User.200` not handled");
}

TEST_F(ServerDispatch, DamagedPayloadsReachNoListener)
{
    Probe<socket::user::GetUserProfileResponse> replies;
    Probe<fbs::networking::ErrorResponse> errors;
    auto valid = UserPayload(1);
    // Four kinds of damage: no bytes, fewer than the four a root offset takes, the first half of a
    // valid buffer, and 64 bytes whose root offset points far beyond their end.
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {1, 2, 3},
        std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2)),
        std::vector<uint8_t>(64, 0xff),
    };
    for (const auto& payload : damaged)
    {
        // Only the inner payload is damaged, and it is tried both as a wrapped union (User) and as
        // a bare root table (Error).
        EXPECT_THROW(ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::User, payload))),
                     Protocol::InvalidMessageException);
        EXPECT_THROW(ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::Error, payload))),
                     Protocol::InvalidMessageException);
    }
    // A member tag whose table is missing.
    EXPECT_THROW(ServerMessageDispatcher::Dispatch(Frame(MakeFrame(ServerType::User, UserPayload(1, false)))),
                 Protocol::InvalidMessageException);
    // The exceptions alone would not show this: a payload has to be rejected before any listener
    // is called, not after.
    EXPECT_EQ(replies.Received().size(), 0u);
    EXPECT_EQ(errors.Received().size(), 0u);
}

} // namespace
