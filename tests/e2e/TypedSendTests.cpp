/*
 * Checks requests that expect a typed reply, one-way sends, and what server errors, stops and
 * cancels do to them. A request is launched as a coroutine, and its reply comes back as a raised
 * signal that is matched to the request by id, so the tests also count listeners to see that
 * finished requests leave none behind. To keep a request waiting, a test gives the server a
 * handler that does not answer. The frames that carry all this advance only while the harness is
 * stepped.
 */
#include "protocol/Schema.h"
#include "session/SessionRequests.h"
#include "SessionFixture.h"

#include "protocol/FlatBufferBuilderPool.h"
#include "session/RequestErrorException.h"

namespace
{

using namespace Zenvar;
using namespace Zenvar::Testing;
namespace socket = fbs::networking::socket;
namespace user = fbs::networking::socket::user;
using Profile = std::shared_ptr<const user::GetUserProfileResponse>;

class ConcurrencyTypedSends : public SessionFixture
{
protected:
    // Launches the request and returns without waiting, so a test can have several in flight or
    // cancel one. The string is created before the table that refers to it, as FlatBuffers
    // requires. The request offset has meaning only within this builder, and the two are handed
    // over together.
    std::shared_ptr<Outcome<Profile>> AskProfile(const std::string& userId)
    {
        auto* s = session;
        return Launch<Profile>(
            [s, userId](AsyncContext ctx)
            {
                auto fbb = FlatBufferBuilderPool::Get();
                const auto id = fbb->CreateString(userId);
                const auto request = user::CreateGetUserProfileRequest(*fbb, id);
                return s->SendAsync<user::GetUserProfileRequest, user::GetUserProfileResponse>(
                    ctx, std::move(fbb), request);
            });
    }

    // FlatBuffers accessors return null for absent fields, so each level is checked. A reply with
    // no name gives an empty string and fails the comparison instead of crashing the test.
    static std::string NameIn(const Profile& profile)
    {
        const auto* status = profile->Profile() ? profile->Profile()->UserStatus() : nullptr;
        return status && status->User() && status->User()->Username() ? status->User()->Username()->str()
                                                                      : "";
    }
};

TEST_F(ConcurrencyTypedSends, RequestGetsItsReply)
{
    StartOrFail();
    auto bob = server->Accounts().Ensure("bob", "pw");
    // Two requests of one type in flight complete each with its own reply.
    auto first = AskProfile(account.Id);
    // The two accounts have different names, so swapped replies would show up in the comparisons
    // below.
    auto second = AskProfile(bob.Id);
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(second));
    ASSERT_FALSE(first->error);
    ASSERT_FALSE(second->error);
    EXPECT_EQ(NameIn(*first->value), "alice");
    EXPECT_EQ(NameIn(*second->value), "bob");
    // Both listeners went with their requests.
    EXPECT_EQ(Signal<ServerMessage<user::GetUserProfileResponse>>::ListenerCount(), 0);
    EXPECT_EQ(Signal<ServerMessage<fbs::networking::ErrorResponse>>::ListenerCount(), 0);
}

TEST_F(ConcurrencyTypedSends, ErrorReplySurfacesAsRequestErrorExceptionWithItsFlags)
{
    StartOrFail();
    Dev::ErrorReply refusal;
    refusal.Message = "PIN needed";
    refusal.PinAuthRequired = true;
    refusal.Redirect = true;
    // The refusal is tied to this service and request tag, and it answers one request: the later
    // profile request in this test succeeds.
    server->AnswerWithError(socket::ClientServiceType::User,
                            static_cast<uint8_t>(user::AnyClientContent::GetUserProfileRequest), refusal);
    auto asked = AskProfile(account.Id);
    ASSERT_TRUE(Finish(asked));
    const auto error = asked->ErrorAs<RequestErrorException>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "PIN needed");
    EXPECT_EQ(error->RequestType(), std::type_index(typeid(user::GetUserProfileRequest)));
    // ErrorResponse is an optional that holds a pointer, hence the check first and the double
    // dereference after it.
    ASSERT_TRUE(error->ErrorResponse());
    EXPECT_TRUE((*error->ErrorResponse())->PinAuthRequired());
    EXPECT_TRUE((*error->ErrorResponse())->Redirect());
    EXPECT_FALSE((*error->ErrorResponse())->Logout());
    // An error reply without the stopping flags leaves the session as it was.
    EXPECT_EQ(session->State(), SessionState::Started);

    // An error reply for another request leaves this one waiting for its own reply.
    server->SendError(refusal, std::string("aaaaaaaaaaaaaaaaaaaaaaaa"));
    auto next = AskProfile(account.Id);
    ASSERT_TRUE(Finish(next));
    EXPECT_FALSE(next->error);
}

TEST_F(ConcurrencyTypedSends, ServerFlagsStopTheSession)
{
    struct Case
    {
        const char* name;
        std::function<void(Dev::ErrorReply&)> set;
        SessionError stop;
        bool toHandler;
    };
    // All three flags stop the session. Logout is reported only through SessionEnd, with
    // InvalidToken; the other two end it with ResponseError and also hand an exception to the
    // uncaught exception handler.
    const Case cases[] = {
        {"logout", [](Dev::ErrorReply& e) { e.Logout = true; }, SessionError::InvalidToken, false},
        {"maintenance", [](Dev::ErrorReply& e) { e.Maintenance = true; }, SessionError::ResponseError, true},
        {"forced update", [](Dev::ErrorReply& e) { e.ForcedUpdate = true; }, SessionError::ResponseError,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RequestErrorException> handled;
        // The handler refers to this iteration's vector, so it has to be cleared before the
        // iteration ends.
        Async::SetUncaughtExceptionHandler<RequestErrorException>([&](const RequestErrorException& e)
                                                                  { handled.push_back(e); });
        // New recorders in each iteration start from zero, so the counts below belong to one case.
        Recorder<Signals::SessionEnd> ends;
        Recorder<ServerMessage<fbs::networking::ErrorResponse>> dispatched;
        // The previous case stopped the session, so each case starts it again.
        StartOrFail();

        Dev::ErrorReply error;
        error.Message = c.name;
        c.set(error);
        // Sent without a request id, the error answers nothing in particular; that is why the
        // handler sees ServerMessage as the request type.
        server->SendError(error);
        ASSERT_TRUE(WaitForState(SessionState::Stopped));
        ASSERT_EQ(ends.Count(), 1u);
        EXPECT_EQ(ends.Received()[0].Error, c.stop);
        EXPECT_EQ(ends.Received()[0].User->Id(), account.Id);
        // The frame itself is not dispatched.
        EXPECT_EQ(dispatched.Count(), 0u);
        ASSERT_EQ(handled.size(), c.toHandler ? 1u : 0u);
        if (c.toHandler)
        {
            EXPECT_EQ(handled[0].RequestType(), std::type_index(typeid(socket::ServerMessage)));
            EXPECT_STREQ(handled[0].what(), c.name);
        }
        Async::ClearUncaughtExceptionHandler<RequestErrorException>();
    }
}

TEST_F(ConcurrencyTypedSends, RequestsOnAStoppedSessionEndWithAsyncCancelException)
{
    // The fixture only binds the modules, so the session has not been started when this request is
    // made.
    auto asked = AskProfile(account.Id);
    ASSERT_TRUE(Finish(asked));
    EXPECT_TRUE(asked->ErrorAs<AsyncCancelException>());
    EXPECT_TRUE(harness.Log().Contains("Session: AsyncCancelException"));
}

// No later session would answer a request of a session that has gone.
TEST_F(ConcurrencyTypedSends, AWaitingRequestEndsWhenTheSessionStops)
{
    StartOrFail();
    // The empty handler takes the request and sends nothing, which keeps the caller waiting.
    server->Handle(socket::ClientServiceType::User,
                   static_cast<uint8_t>(user::AnyClientContent::GetUserProfileRequest),
                   [](Dev::SocketServer&, Dev::DevClient&, const Dev::DevRequest&) {});
    auto asked = AskProfile(account.Id);
    // Held in an optional so that it can be dropped before the listener count at the end; while it
    // lives it is itself a listener for this reply type.
    std::optional<Recorder<ServerMessage<user::GetUserProfileResponse>>> replies(std::in_place);
    // The request must have reached the server before the stray reply is sent, or the test would
    // not show a waiting request ignoring it.
    ASSERT_TRUE(harness.StepUntil([&] { return server->Received().size() >= 1; }));
    // A reply of the right type for another request does not end this one.
    flatbuffers::FlatBufferBuilder fbb;
    fbb.Finish(user::CreateServerContent(fbb, user::AnyServerContent::GetUserProfileResponse,
                                         user::CreateGetUserProfileResponse(fbb).Union()));
    server->Send(socket::ServerServiceType::User,
                 {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()},
                 std::string("bbbbbbbbbbbbbbbbbbbbbbbb"));
    // The recorder proves that the stray reply was dispatched on the client. Without that, a
    // request still waiting would prove nothing.
    ASSERT_TRUE(harness.StepUntil([&] { return replies->Count() == 1; }));
    // Frames enough for a matching reply to have resumed the caller.
    harness.Step(5);
    EXPECT_FALSE(asked->done);
    replies.reset();
    session->Stop(SessionError::LoggedOut);
    ASSERT_TRUE(Finish(asked));
    EXPECT_TRUE(asked->ErrorAs<AsyncCancelException>());
    EXPECT_EQ(Signal<ServerMessage<user::GetUserProfileResponse>>::ListenerCount(), 0);
}

TEST_F(ConcurrencyTypedSends, ACancelledCallerStopsWaiting)
{
    StartOrFail();
    server->Handle(socket::ClientServiceType::User,
                   static_cast<uint8_t>(user::AnyClientContent::GetUserProfileRequest),
                   [](Dev::SocketServer&, Dev::DevClient&, const Dev::DevRequest&) {});
    auto asked = AskProfile(account.Id);
    // Frames for the request to get under way, so the cancel meets a caller that is already
    // waiting.
    harness.Step(10);
    asked->context.Cancel();
    ASSERT_TRUE(Finish(asked));
    EXPECT_TRUE(asked->ErrorAs<AsyncCancelException>());
    // Cancelling one caller ends that request alone; the session carries on.
    EXPECT_EQ(session->State(), SessionState::Started);
}

TEST_F(ConcurrencyTypedSends, OneWaySendsGoOutOrAreDropped)
{
    auto* s = session;
    // Used both before and after the start, so the two outcomes differ only by the session's
    // state. The service is passed explicitly because the same event has a different tag under
    // Room3D than under Room.
    const auto sendEmote = [s](AsyncContext ctx)
    {
        auto fbb = FlatBufferBuilderPool::Get();
        const auto request = socket::room::CreateAvatarEmoteEventDirect(*fbb, "client", "room-1");
        return s->SendAsync<socket::room::AvatarEmoteEvent>(ctx, std::move(fbb), request,
                                                            socket::ClientServiceType::Room3D);
    };
    // Stopped: dropped without an error, and Send does not block even when asked to wait.
    auto dropped = LaunchVoid(sendEmote);
    ASSERT_TRUE(Finish(dropped));
    EXPECT_FALSE(dropped->error);
    // An empty builder and a null offset are enough here, since a stopped session drops the
    // message.
    session->Send(FlatBufferBuilderPool::Get(), flatbuffers::Offset<socket::room::AvatarEmoteEvent>(), true,
                  socket::ClientServiceType::Room3D);

    StartOrFail();
    // Clears what the start itself may have sent, so the first message received below is the
    // emote.
    server->ClearReceived();
    auto sent = LaunchVoid(sendEmote);
    ASSERT_TRUE(Finish(sent));
    EXPECT_FALSE(sent->error);
    ASSERT_TRUE(harness.StepUntil([&] { return !server->Received().empty(); }));
    const auto received = server->Received();
    EXPECT_EQ(received[0].Service, socket::ClientServiceType::Room3D);
    EXPECT_EQ(received[0].Tag, static_cast<uint8_t>(socket::room3D::AnyClientContent::room_AvatarEmoteEvent));
}

// Waiting on the main thread while the session starts would hold up the start.
TEST_F(ConcurrencyTypedSends, ABlockingSendDuringTheStartDoesNotWait)
{
    // Holding back the metadata keeps the session in Starting until the test releases it.
    server->SetSendsSessionMetadata(false);
    auto* s = session;
    auto start = Launch<SessionStartErrorPtr>([s, credentials = PasswordLogin()](AsyncContext ctx)
                                              { return s->StartAsync(ctx, credentials, nullptr); });
    // The server can count the connection before the client has its socket in place, so both are
    // awaited.
    ASSERT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 1 && s->Socket(); }));
    ASSERT_EQ(session->State(), SessionState::Starting);

    auto fbb = FlatBufferBuilderPool::Get();
    const auto request = socket::room::CreateAvatarEmoteEventDirect(*fbb, "client", "room-1");
    // The third argument asks to wait. This thread also steps the harness, so a real wait would
    // keep the frames the start needs from running.
    session->Send(std::move(fbb), request, true, socket::ClientServiceType::Room);
    EXPECT_EQ(session->State(), SessionState::Starting);

    // Cleared before the metadata is released, so the message found below was received after this
    // point.
    server->ClearReceived();
    server->SendSessionMetadata();
    ASSERT_TRUE(Finish(start));
    EXPECT_EQ((*start->value)->Error(), SessionError::None);
    // The one-way send waited for the start and then went out.
    ASSERT_TRUE(harness.StepUntil(
        [&]
        {
            // All received messages are searched, because others may arrive ahead of the emote
            // once the session has started.
            for (const auto& m : server->Received())
            {
                if (m.Service == socket::ClientServiceType::Room &&
                    m.Tag == static_cast<uint8_t>(socket::room::AnyClientContent::AvatarEmoteEvent))
                    return true;
            }
            return false;
        }));
}

} // namespace
