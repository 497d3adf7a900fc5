/*
 * Checks how a session starts, is refused, restarts and stops against the local server. Most tests
 * run a login to its end with Start; those that must act while a start is in flight use Launch,
 * hold back the session metadata and step frames until the server counts a connection. Results are
 * read from the returned error or exception, from the recorded begin and end signals, and from the
 * server's connection count. A recorder hears only what is raised while it lives, so where it is
 * declared decides which starts and stops it counts.
 */
#include "protocol/Schema.h"
#include "SessionFixture.h"

#include "session/RequestErrorException.h"

namespace
{

using namespace Zenvar;
using namespace Zenvar::Testing;
namespace socket = fbs::networking::socket;

using ConcurrencySessionStart = SessionFixture;

TEST_F(ConcurrencySessionStart, PasswordLoginReachesStartedOnTheSessionMetadata)
{
    // The state is sampled inside the listener because it has moved on by the time Start returns.
    // Seeing Starting there and Started afterwards shows that SessionBegin is raised before the
    // state changes.
    std::optional<SessionState> stateSeenByListener;
    Recorder<Signals::SessionBegin> begins([&](const Signals::SessionBegin&)
                                           { stateSeenByListener = session->State(); });

    const auto result = Start(PasswordLogin());
    ASSERT_EQ(result->Error(), SessionError::None);
    EXPECT_EQ(session->State(), SessionState::Started);
    EXPECT_TRUE(session->IsConnected());

    ASSERT_EQ(begins.Count(), 1u);
    const auto& begin = begins.Received()[0];
    ASSERT_TRUE(begin.User);
    EXPECT_EQ(begin.User->Id(), account.Id);
    EXPECT_EQ(begin.User->Name(), "alice");
    EXPECT_EQ(begin.User, session->User());
    EXPECT_FALSE(begin.IsRestart);
    EXPECT_EQ(stateSeenByListener, SessionState::Starting);
    ASSERT_TRUE(session->RegistrationStatus());
    EXPECT_TRUE(session->RegistrationStatus()->HasPassword());

    // The login is stored for the next run.
    EXPECT_EQ(Settings::LoginUserId(), account.Id);
    EXPECT_FALSE(Settings::LoginSessionToken().empty());
    // Asking the server proves that the stored token is one it accepts for this account, not
    // merely some non-empty text.
    EXPECT_TRUE(server->Accounts().CheckToken(account.Id, Settings::LoginSessionToken()));
}

TEST_F(ConcurrencySessionStart, SocketAddressCarriesTheClientsFieldsInOrder)
{
    StartOrFail();
    const auto target = server->LastSocketTarget();
    const std::vector<std::string> fields = {"userId=",
                                             "&udid=",
                                             "&locale=",
                                             "&version=",
                                             "&apiVersion=100",
                                             "&buildNumber=",
                                             "&appId=",
                                             "&os=",
                                             "&installSource=release"};
    // Each search begins where the previous match ended, so fields that are all present but in the
    // wrong order still fail. After "userId=" is found at position p, for example, "&udid=" is
    // looked for from p + 7.
    size_t at = 0;
    for (const auto& field : fields)
    {
        const auto found = target.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << " in " << target;
        at = found + field.size();
    }
    // Without a vendor id the address ends with the install source.
    EXPECT_EQ(target.substr(target.size() - std::string("&installSource=release").size()),
              "&installSource=release");
}

TEST_F(ConcurrencySessionStart, RefusedLoginsReportTheirErrorAndOpenNoSocket)
{
    struct Case
    {
        const char* name;
        Session::LoginCredentials credentials;
        SessionError expected;
    };
    // Neither the social login nor the device login carries a password; each is refused on its own
    // grounds.
    Session::LoginCredentials facebook;
    facebook.LoginType = fbs::networking::http::AnyLoginType::LoginFacebook;
    facebook.AccessToken = "token";
    Session::LoginCredentials device;
    device.LoginType = fbs::networking::http::AnyLoginType::LoginDeviceId;
    device.UserId = account.Id;
    // This differs from the id the server holds for the account, which is what makes the device
    // login an unknown one.
    Settings::SetDeviceId("not-this-device");
    // A device login without a vendor id throws while it is being built, so one is set here to let
    // the request reach the server and be refused there.
    UIApplication::SetVendorId("vendor-1");
    const Case cases[] = {
        {"wrong password", PasswordLogin("alice", "wrong"), SessionError::InvalidPassword},
        {"unknown user", PasswordLogin("nobody", "x"), SessionError::InvalidPassword},
        {"social account", facebook, SessionError::SocialAccountNotConnectedToZenvar},
        {"unknown device", device, SessionError::Unknown},
    };
    // All cases share the fixture's one session, so each also relies on the previous refusal
    // having left it stopped.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = Start(c.credentials);
        EXPECT_EQ(result->Error(), c.expected);
        EXPECT_EQ(session->State(), SessionState::Stopped);
        // The count is read at once, without stepping frames: a refused login must not have opened
        // a socket at all, rather than opened one and closed it.
        EXPECT_EQ(server->ConnectionCount(), 0u);
    }
    EXPECT_TRUE(Settings::LoginUserId().empty());
    // The vendor id is static and the fixture does not reset it, so it is cleared here to keep it
    // out of later tests.
    UIApplication::SetVendorId("");
}

TEST_F(ConcurrencySessionStart, DeviceLoginUsesTheDeviceIdTheServerGave)
{
    // The vendor id has to be in place before the device login further down, which cannot be built
    // without it.
    UIApplication::SetVendorId("vendor-1");
    StartOrFail();
    // The password login has stored the server's device id in Settings, and the device login below
    // depends on that value.
    EXPECT_EQ(Settings::DeviceId(), account.DeviceId);
    session->Stop(SessionError::LoggedOut);

    Session::LoginCredentials device;
    device.LoginType = fbs::networking::http::AnyLoginType::LoginDeviceId;
    device.UserId = account.Id;
    EXPECT_EQ(Start(device)->Error(), SessionError::None);
    EXPECT_EQ(session->State(), SessionState::Started);
    session->Stop(SessionError::LoggedOut);

    // Without a vendor id the device login cannot be built.
    UIApplication::SetVendorId("");
    // The exception arises inside the coroutine; Start rethrows it, which is why EXPECT_THROW can
    // see it here.
    EXPECT_THROW(Start(device), InvalidOperationException);
    EXPECT_EQ(session->State(), SessionState::Stopped);
}

// The two cases fail with different messages. With neither password nor token the credentials as a
// whole are invalid; with a token but an empty password they are refused for the login type, since
// a password login cannot use the token.
TEST_F(ConcurrencySessionStart, InvalidCredentialsThrowBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        Session::LoginCredentials credentials;
        const char* message;
    };
    Session::LoginCredentials passwordWithToken = PasswordLogin("alice", "");
    passwordWithToken.AccessToken = "token";
    const Case cases[] = {
        {"both empty", PasswordLogin("alice", ""), "Invalid login credentials"},
        {"token but no password", passwordWithToken, "Unsupported login type: LoginPassword"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            Start(c.credentials);
            // Reached only if Start returns normally. An exception of another type passes the
            // catch below and fails the test through the framework.
            ADD_FAILURE() << "no failure";
        }
        catch (const InvalidOperationException& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(session->State(), SessionState::Stopped);
    }
}

TEST_F(ConcurrencySessionStart, TokenStartAndRestartRefuseARunningSession)
{
    StartOrFail();
    auto* s = session;
    const std::string id = account.Id;
    const std::string token = Settings::LoginSessionToken();
    // Both operations are launched before either is finished, so both meet the same running
    // session. The token start yields a pointer to an error object and the restart yields the bare
    // error code, hence the different checks below.
    auto tokenStart = Launch<SessionStartErrorPtr>(
        [s, id, token](AsyncContext ctx) { return s->StartAsync(ctx, id, token, false, false, nullptr); });
    auto restart = Launch<SessionError>([s](AsyncContext ctx) { return s->RestartAsync(ctx); });
    ASSERT_TRUE(Finish(tokenStart));
    ASSERT_TRUE(Finish(restart));
    EXPECT_EQ((*tokenStart->value)->Error(), SessionError::ExistingSession);
    EXPECT_EQ(*restart->value, SessionError::ExistingSession);
    EXPECT_EQ(session->State(), SessionState::Started);
    // One connection means that the refused starts neither replaced the running socket nor added
    // another.
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

// A restart announces itself as one; the other starts do not.
TEST_F(ConcurrencySessionStart, RestartCarriesTheRestartFlag)
{
    StartOrFail();
    // The recorders are created after the first start, so its SessionBegin is not counted and the
    // restart's is number one.
    Recorder<Signals::SessionEnd> ends;
    Recorder<Signals::SessionBegin> begins;
    session->Stop(SessionError::ConnectionLost);
    ASSERT_EQ(ends.Count(), 1u);
    EXPECT_EQ(ends.Received()[0].Error, SessionError::ConnectionLost);

    auto* s = session;
    auto restart = Launch<SessionError>([s](AsyncContext ctx) { return s->RestartAsync(ctx); });
    ASSERT_TRUE(Finish(restart));
    EXPECT_EQ(*restart->value, SessionError::None);
    ASSERT_EQ(begins.Count(), 1u);
    EXPECT_TRUE(begins.Received()[0].IsRestart);

    // A token start refuses a running session, so the restarted one has to be stopped first.
    session->Stop(SessionError::LoggedOut);
    const std::string id = account.Id;
    // The token is read after the stop, which shows that stopping with LoggedOut leaves the stored
    // login usable.
    const std::string token = Settings::LoginSessionToken();
    auto tokenStart = Launch<SessionStartErrorPtr>(
        [s, id, token](AsyncContext ctx) { return s->StartAsync(ctx, id, token, false, false, nullptr); });
    ASSERT_TRUE(Finish(tokenStart));
    ASSERT_EQ(begins.Count(), 2u);
    EXPECT_FALSE(begins.Received()[1].IsRestart);
}

TEST_F(ConcurrencySessionStart, StopsOnlyOnceAndAnnouncesOnlyStartedSessions)
{
    Recorder<Signals::SessionEnd> ends;
    // Without the metadata the start cannot complete, which leaves it waiting for the Stop below.
    server->SetSendsSessionMetadata(false);
    auto* s = session;
    auto start = Launch<SessionStartErrorPtr>([s, credentials = PasswordLogin()](AsyncContext ctx)
                                              { return s->StartAsync(ctx, credentials, nullptr); });
    // Waiting for the connection places the stop after the socket has opened and before the
    // session has started.
    ASSERT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 1; }));
    session->Stop(SessionError::ApplicationQuit);
    ASSERT_TRUE(Finish(start));
    // The error given to Stop becomes the result of the start that was waiting, so the start ends
    // with a value and not an exception.
    EXPECT_EQ((*start->value)->Error(), SessionError::ApplicationQuit);
    EXPECT_EQ(ends.Count(), 0u);
    EXPECT_TRUE(harness.Log().Contains(
        "Session: Not sending SessionEnd signal because the session was never started"));

    // The session is already stopped, and further stops and a logout must not raise a late
    // SessionEnd either.
    session->Stop(SessionError::Stopped);
    session->Logout();
    EXPECT_EQ(ends.Count(), 0u);
    // The server learns of the closed socket only after some frames, so the count is polled rather
    // than checked once.
    EXPECT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 0; }));
}

TEST_F(ConcurrencySessionStart, ACancelledStartIsReportedAsCancelledAndStoresNoLogin)
{
    server->SetSendsSessionMetadata(false);
    auto* s = session;
    auto start = Launch<SessionStartErrorPtr>([s, credentials = PasswordLogin()](AsyncContext ctx)
                                              { return s->StartAsync(ctx, credentials, nullptr); });
    ASSERT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 1; }));
    // Cancelling the caller's context ends the start with an exception, whereas Stop ends it with
    // an error value.
    start->context.Cancel();
    ASSERT_TRUE(Finish(start));
    EXPECT_TRUE(start->ErrorAs<AsyncCancelException>());
    EXPECT_EQ(session->State(), SessionState::Stopped);
    // The socket was already open, so the login had been accepted by then; even so, nothing of it
    // may remain in Settings.
    EXPECT_TRUE(Settings::LoginUserId().empty());
    EXPECT_TRUE(Settings::LoginSessionToken().empty());
    EXPECT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 0; }));
}

// An error reply during a login start fails the start, and its socket goes too.
TEST_F(ConcurrencySessionStart, AnErrorReplyDuringTheLoginStartClosesItsSocket)
{
    // No flag is set on this reply. It would leave a started session running, but during a login
    // start it is enough to fail the start, reported as Unknown.
    Dev::ErrorReply greeting;
    greeting.Message = "Try again later";
    server->SetGreetingError(greeting);
    const auto result = Start(PasswordLogin());
    EXPECT_EQ(result->Error(), SessionError::Unknown);
    EXPECT_EQ(session->State(), SessionState::Stopped);
    EXPECT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 0; }));
}

TEST_F(ConcurrencySessionStart, AdminOnlyEnvironmentRefusesUsersWithoutModeration)
{
    // Both addresses are those of the fixture's own server, so the same accounts and tokens apply
    // and the adminOnly flag is what leads to the refusal.
    const std::string json = R"([{"name": "Staff", "adminOnly": true, "httpUrl": ")" + server->HttpUrl() +
                             R"(", "webSocketUrl": ")" + server->WebSocketUrl() + R"("}])";
    // This environment is not registered with UIApplication; it reaches the session only as the
    // last argument of StartAsync.
    auto staff = RemoteEnvironment::FromJson(json).front();
    Recorder<Signals::SessionBegin> begins;
    Recorder<Signals::SessionEnd> ends;
    auto* s = session;
    const std::string id = account.Id;
    // A login on the default environment first, for a token.
    StartOrFail();
    const std::string token = Settings::LoginSessionToken();
    session->Stop(SessionError::LoggedOut);
    // The login and stop above raise signals of their own, so the counts are taken here and the
    // refused start must add nothing to them.
    const size_t endsBefore = ends.Count();
    const size_t beginsBefore = begins.Count();

    auto start = Launch<SessionStartErrorPtr>([s, id, token, staff](AsyncContext ctx)
                                              { return s->StartAsync(ctx, id, token, false, false, staff); });
    ASSERT_TRUE(Finish(start));
    EXPECT_EQ((*start->value)->Error(), SessionError::AdminOnly);
    EXPECT_EQ(begins.Count(), beginsBefore);
    EXPECT_EQ(ends.Count(), endsBefore);
    // The stored login is kept.
    EXPECT_EQ(Settings::LoginSessionToken(), token);
}

TEST_F(ConcurrencySessionStart, AStartReplacesTheSocketOfARunningOne)
{
    StartOrFail();
    ASSERT_EQ(server->ConnectionCount(), 1u);
    // The login start does not refuse a running session; its old socket goes.
    EXPECT_EQ(Start(PasswordLogin())->Error(), SessionError::None);
    // The server may briefly count both the old and the new socket, so the test waits for the
    // number to settle at one.
    EXPECT_TRUE(harness.StepUntil([&] { return server->ConnectionCount() == 1; }));
    EXPECT_EQ(session->State(), SessionState::Started);
}

} // namespace
