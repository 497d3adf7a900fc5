/*
 * Exercises how a session reads, queues, filters and dispatches server frames, and how keep-alives
 * and silence decide whether it lives on. Reading and dispatching are separate stages: a frame may
 * be read and then wait in the queue, or be dropped before a recorder sees it. The tests move a
 * manual clock and step the harness instead of sleeping. To prove that something did not happen,
 * they first send a later frame or request whose effect they can observe, and then check the
 * counts.
 */
#include "protocol/Schema.h"
#include "session/SessionRequests.h"
#include "SessionFixture.h"

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "session/ApplicationState.h"

#include <atomic>
#include <random>

namespace
{

using namespace Zenvar;
using namespace Zenvar::Testing;
namespace socket = fbs::networking::socket;
namespace user = fbs::networking::socket::user;
using Tag = user::AnyServerContent;

// Helpers for moving time and for knowing how far the session has read. Several use ASSERT, which
// ends just the helper and not the calling test, so a test goes on after a helper has failed.
class ConcurrencyReceivePipeline : public SessionFixture
{
protected:
    // Moves the manual clock on to `milliseconds` after `from`.
    void PassUntil(std::chrono::nanoseconds from, int milliseconds)
    {
        // Time may already have passed since `from`, so only the remainder is added: with 250 ms
        // gone and a target of 14,900, the clock moves 14,650. Fractions of a millisecond are cut
        // off, so the clock can end up less than 1 ms beyond the target.
        const auto passed =
            std::chrono::duration_cast<std::chrono::milliseconds>(harness.Clock().Now() - from).count();
        // The clock is only ever moved forward here, so a target that has been reached or passed
        // is a failure.
        ASSERT_LT(passed, milliseconds);
        Pass(static_cast<int>(milliseconds - passed));
    }

    // The room keep-alives the server has received so far.
    std::vector<Dev::ReceivedMessage> KeepAlives()
    {
        // Collected anew from the server's record at each call, in the order received. A
        // ClearReceived therefore sets the count back to zero.
        std::vector<Dev::ReceivedMessage> found;
        for (const auto& m : server->Received())
        {
            // Service and tag are compared together, since the two services number their members
            // in separate enums.
            const bool room =
                m.Service == socket::ClientServiceType::Room &&
                m.Tag == static_cast<uint8_t>(socket::room::AnyClientContent::socket_KeepAliveEvent);
            const bool room3D =
                m.Service == socket::ClientServiceType::Room3D &&
                m.Tag == static_cast<uint8_t>(socket::room3D::AnyClientContent::socket_KeepAliveEvent);
            if (room || room3D)
                found.push_back(m);
        }
        return found;
    }

    // An event the test can wait for: once it is dispatched, every frame the
    // server sent before it has been read.
    void SendMarker(Recorder<ServerMessage<user::WarningEvent>>& markers)
    {
        // Counted first, so that a marker from an earlier call cannot satisfy the wait. The marker
        // has to be dispatched, so this does not work while the session is paused;
        // ReadPastSentFrames covers that case.
        const auto before = markers.Count();
        server->SendRaw({UserFrame(Tag::WarningEvent)});
        ASSERT_TRUE(harness.StepUntil([&] { return markers.Count() > before; }));
    }

    // Sends a frame that cannot be read and waits until the session has dropped it:
    // every frame the server sent before it has then been read, dispatched or not.
    void ReadPastSentFrames()
    {
        // Counts matching log lines. The log may already hold such lines from earlier in the test,
        // so the wait is for a higher count and not for the text to be present.
        const auto dropped = [&]
        {
            size_t count = 0;
            for (const auto& [type, line] : harness.Log().Lines())
                count += line.find("Session: Dropped a server frame (") != std::string::npos ? 1 : 0;
            return count;
        };
        const auto before = dropped();
        server->SendRaw({{0x01, 0x02, 0x03}});
        ASSERT_TRUE(harness.StepUntil([&] { return dropped() > before; }));
    }

    // Waits for a request's reply: the client's writes go out in order, so once it is
    // back the server has received everything the client wrote before it.
    void RoundTrip()
    {
        // Session and id are captured by value, so the operation does not refer to this function's
        // locals.
        auto* s = session;
        const std::string id = account.Id;
        auto asked = Launch<std::shared_ptr<const user::GetUserProfileResponse>>(
            [s, id](AsyncContext ctx)
            {
                auto fbb = FlatBufferBuilderPool::Get();
                const auto userId = fbb->CreateString(id);
                const auto request = user::CreateGetUserProfileRequest(*fbb, userId);
                return s->SendAsync<user::GetUserProfileRequest, user::GetUserProfileResponse>(
                    ctx, std::move(fbb), request);
            });
        ASSERT_TRUE(Finish(asked));
        ASSERT_FALSE(asked->error);
    }

    // Builds a complete room frame around the table that the callback creates. `tag` is read as a
    // member of the iso or the 3D union depending on `type`, and each type other than IsoRoom is
    // treated as a 3D room.
    static std::vector<uint8_t>
    RoomFrame(socket::ServerServiceType type, const std::string& roomId, uint8_t tag,
              const std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&)>& table)
    {
        flatbuffers::FlatBufferBuilder fbb;
        // The content and the id string must be finished before the enclosing table is begun,
        // since FlatBuffers does not allow them to be nested.
        const auto content = table(fbb);
        const auto room = fbb.CreateString(roomId);
        if (type == socket::ServerServiceType::IsoRoom)
            fbb.Finish(socket::room::iso::CreateServerContent(
                fbb, room, static_cast<socket::room::iso::AnyServerContent>(tag), content));
        else
            fbb.Finish(socket::room3D::CreateServerContent(
                fbb, room, static_cast<socket::room3D::AnyServerContent>(tag), content));
        return Protocol::Envelope::BuildServerMessage(type, std::span(fbb.GetBufferPointer(), fbb.GetSize()),
                                                      std::nullopt);
    }
};

TEST_F(ConcurrencyReceivePipeline, KeepAliveGoesOutEveryIntervalWhileARoomIsCurrent)
{
    session->SetKeepAliveTimeout(20);
    // Read before the start, so it is no later than the moment the interval begins. At 14,900 ms
    // after it, a 15 s interval cannot have run out yet.
    const auto startedAt = harness.Clock().Now();
    StartOrFail();
    server->ClearReceived();
    rooms.Enter("room-1");
    // The interval runs from the reader loop's start, which came after `startedAt`.
    PassUntil(startedAt, 14'900);
    // A few rounds that give a premature keep-alive the chance to be sent before the check for
    // none.
    harness.Step(3, 0);
    EXPECT_TRUE(KeepAlives().empty());

    // Now 15,300 ms after `startedAt`, which leaves 300 ms for clock time spent during the start
    // itself.
    Pass(400);
    ASSERT_TRUE(harness.StepUntil([&] { return KeepAlives().size() == 1; }));
    const auto first = KeepAlives()[0];
    const auto content =
        Protocol::ReadInPlace<socket::room::ClientContent>(first.Payload).Content_as_socket_KeepAliveEvent();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->RoomId()->str(), "room-1");
    // The room was entered without an instance, and the room id stands in for it.
    EXPECT_EQ(content->InstanceId()->str(), "room-1");
    EXPECT_FALSE(content->Spectating());

    // In a 3D room it goes on the 3D-room service, with the room's instance.
    rooms.Enter("world-1", fbs::room::RoomType::ThreeD, "instance-9");
    // Brings the total to 30.8 s since `startedAt`, well beyond the 20 s time-out, so the final
    // state check depends on the session having heard from the server in between.
    Pass(15'500);
    ASSERT_TRUE(harness.StepUntil([&] { return KeepAlives().size() == 2; }));
    const auto second = KeepAlives()[1];
    EXPECT_EQ(second.Service, socket::ClientServiceType::Room3D);
    const auto content3D = Protocol::ReadInPlace<socket::room3D::ClientContent>(second.Payload)
                               .Content_as_socket_KeepAliveEvent();
    ASSERT_TRUE(content3D);
    EXPECT_EQ(content3D->InstanceId()->str(), "instance-9");
    EXPECT_EQ(content3D->RoomId()->str(), "world-1");

    // The server's answers to them have kept the session alive past the time-out.
    EXPECT_EQ(session->State(), SessionState::Started);
}

// In the background, with a video-ad service that shows no ad, keep-alives wait for a
// purchase under way; with no such service, or while an ad shows, they go out.
TEST_F(ConcurrencyReceivePipeline, BackgroundHoldsKeepAlivesBackOnlyWhileAnAdServiceIsIdle)
{
    // Reports an ad as showing whenever the test says so. The flag is atomic because the test
    // changes it while the session is running.
    struct AdService final : IVideoAdService
    {
        std::atomic<bool> showing{false};
        bool IsShowingAd() const override { return showing; }
    };
    // A minimal module that answers whether a purchase is under way. Its class info lists
    // IPurchaseProgress as a module interface, and registering the module is how the session's
    // side can come to see it.
    struct Purchases final : Module<Purchases>, IModule, IPurchaseProgress
    {
        static const ClassInfo& StaticClassInfo()
        {
            static const ClassInfo info =
                ClassInfo::Make<Purchases>(&GenericClassInfo()).ModuleInterface<IPurchaseProgress>();
            return info;
        }
        std::atomic<bool> inProgress{false};
        bool IsPurchaseInProgress() const override { return inProgress; }
        Task<> LoadAsync(AsyncContext) override { co_return; }
        void Unload() override {}
    };
    auto ads = std::make_shared<AdService>();
    Purchases purchases;
    // Left as they were however the test ends.
    struct Restore
    {
        // Must be declared after `purchases`: locals are destroyed in reverse order, so the module
        // is unregistered while it still exists.
        Purchases& purchases;
        explicit Restore(Purchases& p) : purchases(p) { ModuleInjector::RegisterModule(purchases); }
        ~Restore()
        {
            // Also runs when an ASSERT returns early. The pause flag and the ad service are static
            // state that would otherwise carry over into later tests.
            UIApplication::SetPaused(false);
            UIApplication::SetVideoAdService(nullptr);
            ModuleInjector::UnregisterModule(purchases);
        }
    } restore(purchases);
    StartOrFail();
    rooms.Enter("room-1");
    // Set before pausing, because a paused application without an ad service does send
    // keep-alives, as the last step of this test shows.
    UIApplication::SetVideoAdService(ads);
    UIApplication::SetPaused(true);
    server->ClearReceived();

    Recorder<ServerMessage<user::WarningEvent>> markers;
    // Longer than the 15 s interval, so a keep-alive is due and its absence means that it was held
    // back.
    Pass(16'000);
    // The reader has looked at the interval since the time passed, and whatever it
    // wrote then has reached the server.
    SendMarker(markers);
    // The order counts: the marker shows that the reader has gone round since the clock moved, and
    // the round trip then flushes whatever it wrote. The other way round, a late write could be
    // missed.
    RoundTrip();
    EXPECT_TRUE(KeepAlives().empty());

    // The clock is not moved here. The keep-alive held back above is still due and goes out once a
    // purchase is in progress.
    purchases.inProgress = true;
    ASSERT_TRUE(harness.StepUntil([&] { return KeepAlives().size() == 1; }));
    // Cleared before the next step, so that the second keep-alive can be put down to the ad alone.
    purchases.inProgress = false;

    ads->showing = true;
    Pass(16'000);
    ASSERT_TRUE(harness.StepUntil([&] { return KeepAlives().size() == 2; }));
    ads->showing = false;

    // Still paused, with neither a purchase nor an ad: removing the service is enough to let the
    // third one out.
    UIApplication::SetVideoAdService(nullptr);
    Pass(16'000);
    ASSERT_TRUE(harness.StepUntil([&] { return KeepAlives().size() == 3; }));
}

TEST_F(ConcurrencyReceivePipeline, WithoutARoomNothingIsSentAndSilenceEndsTheSession)
{
    session->SetKeepAliveTimeout(20);
    // Taken before the start for the same reason as in the interval test: at 19,900 ms the session
    // cannot yet have been silent for 20 s.
    const auto startedAt = harness.Clock().Now();
    StartOrFail();
    // Created once the session is running, so it records the end caused by the silence and nothing
    // from the start.
    Recorder<Signals::SessionEnd> ends;
    server->ClearReceived();
    PassUntil(startedAt, 19'900);
    harness.Step(3, 0);
    EXPECT_EQ(session->State(), SessionState::Started);
    EXPECT_TRUE(KeepAlives().empty());

    // 20,300 ms after `startedAt`, past the time-out. No room was entered, so no keep-alive went
    // out that could have drawn an answer.
    Pass(400);
    ASSERT_TRUE(WaitForState(SessionState::Stopped));
    EXPECT_TRUE(harness.Log().Contains("Session: KeepAlive timeout"));
    ASSERT_EQ(ends.Count(), 1u);
    EXPECT_EQ(ends.Received()[0].Error, SessionError::ConnectionLost);
    // The session does not just change its state: the server sees the connection go as well.
    EXPECT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 0; }));
}

TEST_F(ConcurrencyReceivePipeline, ServerKeepAlivesKeepTheSessionAliveAndAreNeverDispatched)
{
    Recorder<ServerMessage<socket::KeepAliveEvent>> dispatched;
    Recorder<ServerMessage<user::WarningEvent>> markers;
    session->SetKeepAliveTimeout(20);
    StartOrFail();
    // Four rounds of 12 s add up to 48 s, with each gap below the 20 s limit.
    for (int round = 0; round < 4; ++round)
    {
        Pass(12'000);
        server->SendKeepAlive();
        // Waits until the keep-alive before it has been read. Without this the clock could move
        // another 12 s first, making 24 s of silence.
        SendMarker(markers);
    }
    // Far beyond the 20 s time-out, but never 20 s without the server's keep-alive.
    EXPECT_EQ(session->State(), SessionState::Started);
    EXPECT_EQ(dispatched.Count(), 0u);
}

TEST_F(ConcurrencyReceivePipeline, ADroppedConnectionIsALostSession)
{
    StartOrFail();
    // Listening starts before the connection is dropped, so the end signal cannot be missed.
    Recorder<Signals::SessionEnd> ends;
    server->DropConnections();
    ASSERT_TRUE(WaitForState(SessionState::Stopped));
    ASSERT_EQ(ends.Count(), 1u);
    EXPECT_EQ(ends.Received()[0].Error, SessionError::ConnectionLost);
    EXPECT_TRUE(harness.Log().Contains("Session: Socket closed (WebSocketException"));
    // The same error code as for a time-out, and one after which a new start may be tried.
    EXPECT_TRUE(SessionStartError::AllowsRetry(SessionError::ConnectionLost));
}

TEST_F(ConcurrencyReceivePipeline, RoomEventsOfAnotherRoomAreDroppedButRepliesAreDelivered)
{
    Recorder<ServerMessage<socket::room::VWChatEvent>> chats;
    Recorder<ServerMessage<socket::room::iso::GetRoomResponse>> replies;
    Recorder<ServerMessage<socket::room::AvatarEmoteEvent>> emotes;
    Recorder<ServerMessage<user::WarningEvent>> markers;
    StartOrFail();
    rooms.Enter("room-1", fbs::room::RoomType::ThreeD, "instance-1");
    // Puts the room id into the event body as well, so the chat that arrives can be told apart by
    // its content.
    const auto chat = [](const std::string& roomId)
    {
        return [roomId](flatbuffers::FlatBufferBuilder& fbb)
        { return socket::room::CreateVWChatEventDirect(fbb, "hi", roomId.c_str(), "u").Union(); };
    };
    // A table without fields, which is enough here because the test counts the replies and does
    // not read them.
    const auto empty = [](flatbuffers::FlatBufferBuilder& fbb)
    { return flatbuffers::Offset<void>(fbb.EndTable(fbb.StartTable())); };
    // Both emote frames carry this same body with "room-1". They differ just in the id of the
    // surrounding ServerContent, so that id decides which one is delivered.
    const auto emote = [](flatbuffers::FlatBufferBuilder& fbb)
    { return socket::room::CreateAvatarEmoteEventDirect(fbb, "c", "room-1").Union(); };
    using Iso = socket::room::iso::AnyServerContent;
    using Room3D = socket::room3D::AnyServerContent;
    // With instance-1 of room-1 current, the first chat is dropped for its room, while the reply
    // for the same foreign room gets through. The room-1 chat is delivered. Of the two emotes, the
    // one addressed to "room-1" is dropped and the one to "instance-1" arrives.
    server->SendRaw({
        RoomFrame(socket::ServerServiceType::IsoRoom, "room-2", static_cast<uint8_t>(Iso::room_VWChatEvent),
                  chat("room-2")),
        RoomFrame(socket::ServerServiceType::IsoRoom, "room-2", static_cast<uint8_t>(Iso::GetRoomResponse),
                  empty),
        RoomFrame(socket::ServerServiceType::IsoRoom, "room-1", static_cast<uint8_t>(Iso::room_VWChatEvent),
                  chat("room-1")),
        // A 3D-room event names the instance, not the room id.
        RoomFrame(socket::ServerServiceType::Room3D, "room-1",
                  static_cast<uint8_t>(Room3D::room_AvatarEmoteEvent), emote),
        RoomFrame(socket::ServerServiceType::Room3D, "instance-1",
                  static_cast<uint8_t>(Room3D::room_AvatarEmoteEvent), emote),
    });
    // Sent last, so its arrival means all five frames have been dealt with and the counts are
    // final.
    SendMarker(markers);
    ASSERT_EQ(chats.Count(), 1u);
    EXPECT_EQ(chats.Received()[0].Content->RoomId()->str(), "room-1");
    EXPECT_EQ(replies.Count(), 1u);
    EXPECT_EQ(emotes.Count(), 1u);
}

// Random bytes, cut frames, wrong tags and damaged payloads are dropped one by one;
// the connection stays and the valid frames between them are all dispatched, in order.
TEST_F(ConcurrencyReceivePipeline, AFloodOfMalformedFramesLeavesTheSessionConnected)
{
    std::vector<std::string> order;
    // Keeps the ids in dispatch order, so that order and completeness can be checked with one
    // comparison at the end.
    Recorder<ServerMessage<user::MuteEvent>> mutes([&](const auto& m) { order.push_back(m.Id); });
    StartOrFail();
    // A fixed seed: the standard defines this generator's sequence, so a failing run can be
    // repeated with the same frames.
    std::mt19937 random(7);
    const auto valid = UserFrame(Tag::MuteEvent);
    flatbuffers::FlatBufferBuilder content;
    // The bare payload without its envelope, kept so that it can be cut on its own further down.
    content.Finish(user::CreateServerContent(
        content, Tag::MuteEvent, flatbuffers::Offset<void>(content.EndTable(content.StartTable()))));
    const std::vector<uint8_t> validPayload(content.GetBufferPointer(),
                                            content.GetBufferPointer() + content.GetSize());

    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> expected;
    size_t malformed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // Out of ten frames four are random bytes, three are cut, one has an unknown tag, one has
        // a cut payload and one is valid. Over 3000 frames that makes 2700 malformed and 300
        // valid, with the ids 9, 19 and so on up to 2999.
        const int kind = i % 10;
        if (kind <= 3)
        {
            std::vector<uint8_t> bytes(1 + random() % 200);
            for (auto& b : bytes)
                b = static_cast<uint8_t>(random());
            frames.push_back(std::move(bytes));
        }
        else if (kind <= 6)
            frames.emplace_back(valid.begin(), valid.begin() + static_cast<long>(random() % valid.size()));
        else if (kind == 7)
        {
            // A member tag the user service does not have.
            flatbuffers::FlatBufferBuilder fbb;
            // Tags from 200 to 249, with no content table attached.
            fbb.Finish(user::CreateServerContent(fbb, static_cast<Tag>(200 + random() % 50)));
            frames.push_back(Protocol::Envelope::BuildServerMessage(
                socket::ServerServiceType::User, std::span(fbb.GetBufferPointer(), fbb.GetSize()),
                std::nullopt));
        }
        else if (kind == 8)
        {
            // A sound envelope around a cut payload.
            const std::span<const uint8_t> cut(validPayload.data(), random() % validPayload.size());
            frames.push_back(
                Protocol::Envelope::BuildServerMessage(socket::ServerServiceType::User, cut, std::nullopt));
        }
        else
        {
            expected.push_back(std::to_string(i));
            // The index serves as the message id, which ties each dispatched event to its place in
            // the flood.
            frames.push_back(UserFrame(Tag::MuteEvent, expected.back()));
            // Skips the malformed count at the end of the loop.
            continue;
        }
        ++malformed;
    }
    ASSERT_GE(malformed, 2000u);
    server->SendRaw(frames);

    // One message leaves the queue per round: frames run without waiting while the
    // queue has work, and wait for the network when nothing moves.
    ASSERT_TRUE(harness.StepUntil([&] { return mutes.Count() >= expected.size(); }, 20'000));
    ASSERT_EQ(session->State(), SessionState::Started);
    // Compares the ids themselves: an event lost, repeated, out of place or produced from damaged
    // bytes would show up here.
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(session->IsConnected());
    // The two log texts belong to different stages: a frame that could not be read, and a message
    // that was read but whose content was refused.
    EXPECT_TRUE(harness.Log().Contains("Session: Dropped a server frame ("));
    EXPECT_TRUE(harness.Log().Contains("Session: Dropped a server message (Server message 'User."));

    // Still dispatching: a fresh valid frame arrives.
    server->SendRaw({valid});
    EXPECT_TRUE(harness.StepUntil([&] { return mutes.Count() == expected.size() + 1; }));
    // Still a single connection after the flood and the extra frame.
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

TEST_F(ConcurrencyReceivePipeline, PausedMessagesWaitAndComeInOrderAfterResume)
{
    std::vector<std::string> order;
    Recorder<ServerMessage<user::MuteEvent>> mutes([&](const auto& m) { order.push_back(m.Id); });
    StartOrFail();
    // Pausing stops the dispatch but not the reading, so the frames sent next pile up in the
    // queue.
    session->Pause();
    server->SendRaw(
        {UserFrame(Tag::MuteEvent, "1"), UserFrame(Tag::MuteEvent, "2"), UserFrame(Tag::MuteEvent, "3")});
    // A marker event would itself be held back by the pause. A dropped frame is noticed on
    // reading, so it works here.
    ReadPastSentFrames();
    // Dispatch rounds after the frames were read.
    harness.Step(5);
    EXPECT_EQ(mutes.Count(), 0u);
    EXPECT_EQ(session->State(), SessionState::Started);

    // A request still goes out while paused; its reply waits in the queue.
    std::atomic<bool> replied{false};
    server->Handle(socket::ClientServiceType::User,
                   static_cast<uint8_t>(user::AnyClientContent::GetUserProfileRequest),
                   [&replied](Dev::SocketServer& server, Dev::DevClient& client, const Dev::DevRequest& request)
                   {
                       // The reply is sent before the flag is set. Once the test sees the flag,
                       // the unreadable frame it sends next is therefore behind the reply.
                       server.Reply(
                           client, Tag::GetUserProfileResponse,
                           [](flatbuffers::FlatBufferBuilder& fbb)
                           { return user::CreateGetUserProfileResponse(fbb).Union(); },
                           request.Id);
                       replied = true;
                   });
    auto* s = session;
    const std::string id = account.Id;
    auto asked = Launch<std::shared_ptr<const user::GetUserProfileResponse>>(
        [s, id](AsyncContext ctx)
        {
            auto fbb = FlatBufferBuilderPool::Get();
            const auto userId = fbb->CreateString(id);
            const auto request = user::CreateGetUserProfileRequest(*fbb, userId);
            return s->SendAsync<user::GetUserProfileRequest, user::GetUserProfileResponse>(
                ctx, std::move(fbb), request);
        });
    ASSERT_TRUE(harness.StepUntil([&] { return replied.load(); }));
    // The reply has now been read as well, so a request that is still open below is waiting for
    // dispatch and not for the network.
    ReadPastSentFrames();
    harness.Step(5);
    EXPECT_FALSE(asked->done);

    session->Resume();
    // One Resume releases the events and the reply together.
    ASSERT_TRUE(harness.StepUntil([&] { return mutes.Count() == 3 && asked->done; }));
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(asked->error);
}

// Frames queued for one session are never handed to the next.
TEST_F(ConcurrencyReceivePipeline, AQueueDoesNotOutliveItsSession)
{
    Recorder<ServerMessage<user::MuteEvent>> mutes;
    StartOrFail();
    session->Pause();
    server->SendRaw({UserFrame(Tag::MuteEvent, "old"), UserFrame(Tag::MuteEvent, "old")});
    // Makes sure both frames are in the queue before the stop; otherwise the test could pass
    // because they were never read.
    ReadPastSentFrames();
    session->Stop(SessionError::LoggedOut);
    // Lifts the pause before the second start, so that events of the new session can be
    // dispatched.
    session->Resume();
    StartOrFail();
    server->SendRaw({UserFrame(Tag::MuteEvent, "new")});
    ASSERT_TRUE(harness.StepUntil([&] { return mutes.Count() >= 1; }));
    // Extra rounds in which an old frame still in the queue would come out and raise the count
    // above one.
    harness.Step(20);
    ASSERT_EQ(mutes.Count(), 1u);
    EXPECT_EQ(mutes.Received()[0].Id, "new");
}

} // namespace
