/*
 * Runs the client's session: an HTTP login yields a user id and token, these open a web socket,
 * and two loops then carry its frames. EnqueueMessages reads frames and sends keep-alives;
 * DequeueMessages hands queued frames to OnServerMessage, which raises them as signals. A start is
 * complete when a metadata event, itself arriving as such a signal, moves the state from Starting
 * to Started, so LoadAsync must have registered the handlers first. A running session ends through
 * Stop, which lets go of the Run the loops share and then announces SessionEnd.
 */
#include "session/Session.h"

#include "core/Async.h"
#include "core/ClassInfo.h"
#include "core/CrashManager.h"
#include "platform/engine/Debug.h"
#include "platform/net/Url.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/ConcurrentQueue.h"
#include "platform/tasks/Tasks.h"
#include "protocol/generated/fbs.crew_generated.h"
#include "protocol/generated/fbs.inbox_generated.h"
#include "protocol/generated/fbs.networking.http_generated.h"
#include "protocol/generated/fbs.networking.socket.system_generated.h"
#include "protocol/generated/fbs.networking.socket_generated.h"
#include "protocol/generated/fbs.networking_generated.h"
#include "protocol/InvalidMessageException.h"
#include "protocol/VerifiedBuffer.h"
#include "session/ApplicationState.h"
#include "session/ClientContentExtensions.h"
#include "session/CoreModule.h"
#include "session/HttpManager.h"
#include "session/ICurrentRoom.h"
#include "session/LogRedaction.h"
#include "session/RegistrationStatus.h"
#include "session/RemoteEnvironment.h"
#include "session/RequestErrorException.h"
#include "session/ServerMessageDispatcher.h"
#include "session/SessionSignals.h"
#include "session/Settings.h"
#include "session/SpectatorSessionBegin.h"
#include "session/ThreadedWebSocket.h"
#include "session/UIApplication.h"
#include "session/User.h"
#include "session/UserManager.h"
#include "session/WebSocketExceptions.h"

#include <fmt/format.h>

#include <mutex>

namespace Zenvar
{

namespace socket = fbs::networking::socket;
namespace http = fbs::networking::http;

// One start's socket, queue and loops. A new start makes a new one, so frames of an
// earlier session (perhaps of another account) are never dispatched in a later one,
// and a late end of an old loop cannot touch the new session.
struct Session::Run
{
    // Held here so that the loops keep using the socket they started with, even after the
    // session's _socket has been cleared or replaced.
    std::shared_ptr<WebSocket> socket;
    // Filled by EnqueueMessages and drained by DequeueMessages; KeepAlive frames and damaged
    // frames do not get this far.
    ConcurrentQueue<Protocol::ServerFrame> queue;
    AsyncContext enqueueContext;
    AsyncContext dequeueContext;
    // Set by EnqueueMessages as its last act; DequeueMessages leaves its loop on it and then
    // reports the loss.
    std::atomic<bool> readerEnded{false};
    // What the loops need of the session, copied at the start.
    int keepAliveInterval = 15;
    // Seconds allowed since the server's last KeepAlive frame; other frames do not extend it.
    int keepAliveTimeout = 20;
    // Pause between the rounds of both loops; zero or less makes LoopWait yield instead of
    // delaying.
    int loopInterval = 10;
    bool spectating = false;
    // The session, while this is its current run; main thread only.
    Session* owner = nullptr;
};

namespace
{

std::mutex s_factoryMutex;
Session::WebSocketFactory s_factory;

std::shared_ptr<WebSocket> MakeSocket(const std::string& url)
{
    Session::WebSocketFactory factory;
    {
        // The factory is copied under the lock and called outside it, because std::mutex is not
        // recursive: a factory that called SetWebSocketFactory would otherwise block on itself.
        std::lock_guard lock(s_factoryMutex);
        factory = s_factory;
    }
    if (factory)
        return factory(url);
    return std::make_shared<ThreadedWebSocket>(url);
}

// Keeps the fraction, so 15.5 s counts as more than an interval of 15.
double Seconds(std::chrono::nanoseconds elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

const char* Flag(bool value)
{
    return value ? "True" : "False";
}

// The core module's facts; it loads before the session.
const CoreModule& Core()
{
    const auto* core = CoreModule::Instance();
    if (!core)
        throw InvalidOperationException("The core module is not loaded");
    return *core;
}

std::string Language()
{
    auto language = Settings::Language();
    return language.empty() ? "en" : language;
}

// A nested buffer of the metadata event read in place as its own root; the table
// keeps the event's payload alive.
template <class T, class Owner>
std::shared_ptr<const T> ReadNested(const std::shared_ptr<const Owner>& owner,
                                    const flatbuffers::Vector<uint8_t>* bytes)
{
    // An absent field is not an error here; the caller decides whether it can go on without it.
    if (!bytes)
        return nullptr;
    const T& root = Protocol::ReadInPlace<T>(std::span<const uint8_t>(bytes->data(), bytes->size()));
    // The aliasing constructor refers to the nested root while the reference count stays the
    // owner's. This works in layers: a table inside this root can be shared from the returned
    // pointer, as OnSessionMetadataEvent does for the crew.
    return std::shared_ptr<const T>(owner, &root);
}

} // namespace

// The delegates bind this but hear nothing until LoadAsync registers them; Unload takes them off
// again.
Session::Session()
    : _onSessionMetadata(this, &Session::OnSessionMetadataEvent),
      _onSpectatorMetadata(this, &Session::OnSpectatorSessionMetadataEvent),
      _onAppPauseChanged(this, &Session::OnAppPauseChanged),
      _onNativeStateChanged(this, &Session::OnNativeApplicationStateChanged)
{
}

// Ends the loops and the socket without a SessionEnd. Clearing the Run's owner matters here: a
// suspended DequeueMessages still holds the Run and would otherwise come back to a destroyed
// session.
Session::~Session()
{
    StopRun();
}

void Session::SetWebSocketFactory(WebSocketFactory factory)
{
    std::lock_guard lock(s_factoryMutex);
    s_factory = std::move(factory);
}

bool Session::IsConnected() const
{
    const auto socket = Socket();
    // An open socket is not enough: _user is set by OnSessionMetadataEvent, so during a first
    // start this stays false until the metadata has arrived.
    return !IsPaused() && State() != SessionState::Stopped && socket && socket->IsConnected() && _user;
}

Task<> Session::LoadAsync(AsyncContext)
{
    Signal<>::AddListener(_onSessionMetadata);
    Signal<>::AddListener(_onSpectatorMetadata);
    Signal<>::AddListener(_onAppPauseChanged);
    Signal<>::AddListener(_onNativeStateChanged);
    _socket.store(nullptr);
    _state = SessionState::Stopped;
    _user = nullptr;
    _registrationStatus = nullptr;
    _paused = false;
    _error = SessionError::None;
    // The fallback for later logins and starts that name no environment.
    _defaultEnvironment = UIApplication::SelectedEnvironment();
    _environment = _defaultEnvironment;
    RemoteEnvironment::SetCurrent(_environment);
    co_return;
}

void Session::Unload()
{
    Signal<>::RemoveListener(_onSessionMetadata);
    Signal<>::RemoveListener(_onSpectatorMetadata);
    Signal<>::RemoveListener(_onAppPauseChanged);
    Signal<>::RemoveListener(_onNativeStateChanged);
    Stop(SessionError::Stopped);
    // Stop returns at once when the session is already stopped, so both are cleared here as well.
    _user = nullptr;
    _registrationStatus = nullptr;
}

// ---- login ----

Task<Session::LoginResult> Session::LoginAsync(AsyncContext ctx, LoginCredentials credentials,
                                               std::shared_ptr<RemoteEnvironment> environment)
{
    // Starting must pass, because StartAsync sets it before calling this.
    if (State() == SessionState::Started)
        co_return LoginResult{SessionStartError::Simple(SessionError::ExistingSession), nullptr, {}};
    _environment = environment ? environment : _defaultEnvironment;
    RemoteEnvironment::SetCurrent(_environment);
    CrashManager::SetMetaData("environment", _environment ? _environment->Name() : std::string());
    // The crash data does not depend on the core module: its absence gives the constant here,
    // while Core() further down throws for it.
    const auto* core = CoreModule::Instance();
    CrashManager::SetMetaData("api_version",
                              static_cast<int>(core ? core->APIVersion() : CoreModule::ClientAPIVersion));
    CrashManager::SetMetaData("language", Language());

    std::exception_ptr failure;
    // Error has to be set on each path that reaches co_return, since StartAsync dereferences it
    // directly.
    LoginResult result;
    try
    {
        auto fbb = FlatBufferBuilderPool::Get();
        Engine::Debug::Log(std::string("Session: LoginType = ") +
                           http::EnumNameAnyLoginType(credentials.LoginType));
        // Stays null when the credentials lack what their type needs or the type has no case; the
        // check after the switch turns both into an exception.
        flatbuffers::Offset<void> content;
        const bool hasToken = !credentials.AccessToken.empty();
        switch (credentials.LoginType)
        {
        case http::AnyLoginType::LoginPassword:
            if (!credentials.Username.empty() && !credentials.Password.empty())
            {
                // FlatBuffers cannot build a string while a table is open, so both strings are
                // finished before the login table is begun.
                const auto username = fbb->CreateString(credentials.Username);
                const auto password = fbb->CreateString(credentials.Password);
                content = http::CreateLoginPassword(*fbb, username, password).Union();
            }
            break;
        case http::AnyLoginType::LoginFacebook:
            if (hasToken)
                content = http::CreateLoginFacebook(*fbb, fbb->CreateString(credentials.AccessToken)).Union();
            break;
        case http::AnyLoginType::LoginDeviceId:
        {
            const auto vendor = UIApplication::VendorId();
            const auto vendorId =
                vendor.empty() ? flatbuffers::Offset<flatbuffers::String>() : fbb->CreateString(vendor);
            const auto deviceId = Settings::DeviceId();
            const auto device =
                deviceId.empty() ? flatbuffers::Offset<flatbuffers::String>() : fbb->CreateString(deviceId);
            const auto userId = credentials.UserId.empty() ? flatbuffers::Offset<flatbuffers::String>()
                                                           : fbb->CreateString(credentials.UserId);
            // Every string of it is required: a missing one fails the build here.
            content = http::CreateLoginDeviceId(*fbb, vendorId, device, userId).Union();
            break;
        }
        case http::AnyLoginType::LoginGoogle:
            if (hasToken)
                content = http::CreateLoginGoogle(*fbb, fbb->CreateString(credentials.AccessToken)).Union();
            break;
        case http::AnyLoginType::LoginApple:
            if (hasToken)
                content = http::CreateLoginApple(*fbb, fbb->CreateString(credentials.AccessToken)).Union();
            break;
        case http::AnyLoginType::LoginSnapchat:
            if (hasToken)
                content = http::CreateLoginSnapchat(*fbb, fbb->CreateString(credentials.AccessToken)).Union();
            break;
        default:
            break;
        }
        if (content.IsNull())
        {
            // A Facebook login without a token gives the first message; a type without a case,
            // sent with a token, gives the second.
            if (!hasToken)
                throw InvalidOperationException("Invalid login credentials");
            throw InvalidOperationException(std::string("Unsupported login type: ") +
                                            http::EnumNameAnyLoginType(credentials.LoginType));
        }
        // The metadata has to be complete before the request table that refers to it is begun.
        const auto metadata = Core().AppendMetadata(*fbb);
        const auto login = http::CreateLoginRequest(*fbb, credentials.LoginType, content, metadata);
        auto send = Module<HttpManager>::Get<HttpManager>().SendAsync(
            ctx, std::move(fbb), http::HTTPRequestContent::LoginRequest, login.o);
        const auto response = co_await send;

        const auto& bytes = response.Payload();
        const std::span<const uint8_t> body(bytes.data(), bytes.size());
        // GetRoot does no bounds checks of its own, so nothing may be read from the body before it
        // has been verified.
        if (!Protocol::Verify<http::HTTPResponse>(body))
        {
            Engine::Debug::LogWarning("Session: The login reply is not a valid HTTPResponse");
            result.Error = SessionStartError::Simple(SessionError::Unknown);
        }
        else if (const auto& reply = *flatbuffers::GetRoot<http::HTTPResponse>(body.data());
                 const auto* error = reply.Content_as_networking_ErrorResponse())
        {
            // The reply outlives this call: it keeps a copy of the body.
            auto copy = std::make_shared<const std::vector<uint8_t>>(bytes);
            // FlatBuffers offsets are relative, so the table works unchanged at the same distance
            // in the copy: an error table 48 bytes into the body is found 48 bytes into copy.
            const auto offset = reinterpret_cast<const uint8_t*>(error) - bytes.data();
            const auto* table =
                reinterpret_cast<const fbs::networking::ErrorResponse*>(copy->data() + offset);
            result.Error = SessionStartError::Response(
                std::shared_ptr<const fbs::networking::ErrorResponse>(copy, table));
        }
        else if (const auto* login = reply.Content_as_LoginResponse())
        {
            // Stored before the response code is looked at, so a device id sent with a refused
            // login is kept too; an empty one does not overwrite the stored id.
            if (login->DeviceId() && login->DeviceId()->size() > 0)
                Settings::SetDeviceId(login->DeviceId()->str());
            switch (login->ResponseCode())
            {
            case http::LoginResponseCodeType::Success:
                result.Error = SessionStartError::None();
                result.User = UserManager::GetUser(login->User());
                result.SessionToken = login->SessionToken() ? login->SessionToken()->str() : std::string();
                break;
            case http::LoginResponseCodeType::PasswordIncorrect:
                result.Error = SessionStartError::Simple(SessionError::InvalidPassword);
                break;
            case http::LoginResponseCodeType::FacebookNotExist:
            case http::LoginResponseCodeType::SnapchatNotExist:
            case http::LoginResponseCodeType::AppleIdNotExist:
            case http::LoginResponseCodeType::GoogleIdNotExist:
                result.Error = SessionStartError::Simple(SessionError::SocialAccountNotConnectedToZenvar);
                break;
            default:
                result.Error = SessionStartError::Simple(SessionError::Unknown);
                break;
            }
        }
        else
            result.Error = SessionStartError::Simple(SessionError::Unknown);
    }
    catch (const std::exception&)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // A login that could not be made is logged here and still reaches the caller as the
        // original exception; one the server refused comes back as result.Error instead.
        Engine::Debug::LogException(failure);
        std::rethrow_exception(failure);
    }
    co_return result;
}

// ---- starts ----

Task<SessionStartErrorPtr> Session::StartAsync(AsyncContext ctx, LoginCredentials credentials,
                                               std::shared_ptr<RemoteEnvironment> environment)
{
    _environment = environment ? environment : _defaultEnvironment;
    RemoteEnvironment::SetCurrent(_environment);
    // Set before the login so that the session does not count as stopped while the request is out;
    // the overload with a token and RestartAsync then answer ExistingSession.
    _state = SessionState::Starting;

    LoginResult result;
    std::exception_ptr failure;
    try
    {
        // The login goes to the environment the start was asked for.
        auto login = LoginAsync(ctx, std::move(credentials), _environment);
        result = co_await login;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // A login that could not be made leaves no session half started.
        _state = SessionState::Stopped;
        std::rethrow_exception(failure);
    }
    if (result.Error->Error() != SessionError::None)
    {
        _state = SessionState::Stopped;
        co_return result.Error;
    }

    // An error reply without logout, maintenance or forced update does not stop the session and is
    // only raised as a signal; this flag is how such a reply still fails the start.
    auto sawError = std::make_shared<bool>(false);
    struct ErrorWatch
    {
        SignalDelegate<ServerMessage<fbs::networking::ErrorResponse>> listener;
        explicit ErrorWatch(std::shared_ptr<bool> flag)
            : listener([flag](const ServerMessage<fbs::networking::ErrorResponse>&) { *flag = true; })
        {
            Signal<>::AddListener(listener);
        }
        // Removes the listener even when StartInternal throws, as it does on cancellation, so a
        // later error reply does not reach the delegate of an ended start.
        ~ErrorWatch() { Signal<>::RemoveListener(listener); }
    };
    SessionError error = SessionError::None;
    {
        ErrorWatch watch(sawError);
        auto start = StartInternal(ctx, result.User ? result.User->Id() : std::string(), result.SessionToken,
                                   false, false, false);
        error = co_await start;
    }
    // StartInternal may report None although an error reply arrived on the way. An error it did
    // report is kept, so ConnectionFailed stays ConnectionFailed.
    if (*sawError && error == SessionError::None)
        error = SessionError::Unknown;
    if (error != SessionError::None)
    {
        // The start's socket and loops go too, not only its state.
        StopRun();
        _state = SessionState::Stopped;
    }
    co_return SessionStartError::Simple(error);
}

Task<SessionStartErrorPtr> Session::StartAsync(AsyncContext ctx, std::string userId, std::string sessionToken,
                                               bool spectating, bool limitedAccess,
                                               std::shared_ptr<RemoteEnvironment> environment)
{
    // Stricter than LoginAsync: a start that is still under way also refuses this one.
    if (State() != SessionState::Stopped)
        co_return SessionStartError::Simple(SessionError::ExistingSession);
    _environment = environment ? environment : _defaultEnvironment;
    RemoteEnvironment::SetCurrent(_environment);
    auto start =
        StartInternal(ctx, std::move(userId), std::move(sessionToken), spectating, limitedAccess, false);
    const auto error = co_await start;
    co_return SessionStartError::Simple(error);
}

// Repeats the last start with the ids, flags and environment it left behind; only the restarting
// flag differs, and listeners see it as IsRestart in SessionBegin. The ids are passed by value, so
// StartInternal can assign the same fields again without reading from what it overwrites.
Task<SessionError> Session::RestartAsync(AsyncContext ctx)
{
    if (State() != SessionState::Stopped)
        return Tasks::FromResult(SessionError::ExistingSession);
    return StartInternal(std::move(ctx), _userId, _sessionToken, _spectating, _limitedAccess, true);
}

std::string Session::SocketUrl(const std::string& userId, const std::string& sessionToken) const
{
    // Every value is escaped: a value must not be able to add fields of its own.
    const auto escape = [](const std::string& value) { return Net::Url::EscapeDataString(value); };
    // FromJson requires the base to end with ? or &, which is why userId takes no separator. An id
    // of a&b becomes userId=a%26b and remains one field.
    std::string url = _environment ? _environment->WebSocketUrl() : std::string();
    url += "userId=" + escape(userId);
    url += "&udid=" + escape(sessionToken);
    url += "&locale=" + escape(Language());
    url += "&version=" + escape(Core().ClientVersion());
    url += "&apiVersion=" + std::to_string(Core().APIVersion());
    url += "&buildNumber=" + escape(UIApplication::BuildId());
    url += "&appId=" + escape(UIApplication::ProductId());
    url += "&os=" + escape(UIApplication::OS());
    url += "&installSource=release";
    const auto vendorId = UIApplication::VendorId();
    // An unknown vendor id leaves the field out rather than sending it empty.
    if (!vendorId.empty())
        url += "&vendorId=" + escape(vendorId);
    return url;
}

// Connects with a known id and token, starts the two loops and waits until a handler changes the
// state. The caller has to choose the environment first, since SocketUrl reads it. A failed
// connect comes back as a SessionError, but cancellation is thrown as AsyncCancelException.
Task<SessionError> Session::StartInternal(AsyncContext ctx, std::string userId, std::string sessionToken,
                                          bool spectating, bool limitedAccess, bool restarting)
{
    if (userId.empty() || sessionToken.empty())
    {
        Engine::Debug::Log("Session: Don't have user id or session token");
        _state = SessionState::Stopped;
        co_return SessionError::InvalidToken;
    }
    // A socket and loops still running from an earlier start go first.
    StopRun();

    _state = SessionState::Starting;
    _error = SessionError::None;
    _restarting = restarting;
    _spectating = spectating;
    // Remembered for RestartAsync, even when the connect below fails.
    _userId = userId;
    _sessionToken = sessionToken;
    _limitedAccess = limitedAccess;

    std::shared_ptr<WebSocket> socket;
    bool connected = false;
    try
    {
        socket = MakeSocket(SocketUrl(userId, sessionToken));
        // Published before the connect, so a Stop during the wait finds the socket and can close
        // it.
        _socket.store(socket);
        auto connect = socket->ConnectAsync(ctx);
        co_await connect;
        connected = true;
    }
    catch (const std::exception& e)
    {
        // The exception text may quote the socket URL, whose query carries the session token,
        // hence the redaction.
        Engine::Debug::LogWarning(std::string("Session: Connect failed (") + ExceptionTypeName(e) + ": " +
                                  LogRedaction::RedactUrl(e.what()) + ")");
    }
    if (!connected)
    {
        _state = SessionState::Stopped;
        // A connect broken off by cancellation is not a connection failure, so it is thrown and
        // not returned.
        if (ctx.IsCancelled())
            throw AsyncCancelException();
        co_return SessionError::ConnectionFailed;
    }

    auto run = std::make_shared<Run>();
    run->socket = socket;
    run->keepAliveInterval = _keepAliveInterval.load();
    run->keepAliveTimeout = _keepAliveTimeout.load();
    run->loopInterval = _loopInterval.load();
    run->spectating = spectating;
    run->owner = this;
    // Assigned before the loops start, because DequeueMessages compares it with its own run before
    // it stops the session.
    _run = run;
    // Each lambda captures the shared pointer by value and passes it on, so the Run lives until
    // both loops have ended, whatever the session does meanwhile.
    run->enqueueContext =
        Async::RunInThread([run](const AsyncContext& c) { return EnqueueMessages(c, run); });
    run->dequeueContext = Async::Run([run](const AsyncContext& c) { return DequeueMessages(c, run); });

    // Nothing here sets Started: the handler of a metadata event does, once DequeueMessages has
    // delivered that event, or Stop moves the state to Stopped. Yielding lets that work run.
    while (!ctx.IsCancelled() && State() == SessionState::Starting)
        co_await Tasks::Yield();

    if (State() == SessionState::Starting)
    {
        // Cancelled before the session began: the start is cancelled, its socket
        // goes and no login is stored.
        Stop(SessionError::Stopped);
        throw AsyncCancelException();
    }

    // A completed start stores the login. Unknown and InvalidToken clear it, for example when the
    // server answers with a logout; others, such as AdminOnly or ConnectionLost, leave the stored
    // login as it was.
    if (_error == SessionError::None)
    {
        Settings::SetLoginUserId(userId);
        Settings::SetLoginSessionToken(sessionToken);
    }
    else if (_error == SessionError::Unknown || _error == SessionError::InvalidToken)
    {
        Settings::SetLoginUserId({});
        Settings::SetLoginSessionToken({});
    }
    // The state is asked first: the session may have started and stopped again before this
    // resumes, and then _error tells why.
    co_return State() == SessionState::Started ? SessionError::None : _error;
}

// ---- stop ----

void Session::StopRun()
{
    // Exchanged before anything is cancelled, so a nested call finds nothing left to stop.
    if (auto run = std::exchange(_run, nullptr))
    {
        // Cleared before the cancellation: DequeueMessages looks at it after each wait, so it
        // dispatches nothing more even if it resumes without having noticed the cancel.
        run->owner = nullptr;
        if (run->enqueueContext)
            run->enqueueContext.Cancel();
        if (run->dequeueContext)
            run->dequeueContext.Cancel();
    }
    // Handled apart from the Run, because during a connect there is a socket but no Run for it
    // yet.
    if (auto socket = _socket.exchange(nullptr))
    {
        try
        {
            socket->Close(WebSocketCloseCode::Normal);
        }
        catch (...)
        {
            // Closing a socket that is already gone changes nothing.
        }
    }
}

// The first reason wins, since later calls return at the state check. The session is already
// stopped and without user or socket when SessionEnd goes out, so listeners see the final state,
// and one that calls Stop again changes nothing.
void Session::Stop(SessionError error)
{
    if (State() == SessionState::Stopped)
        return;
    Engine::Debug::Log(std::string("Session: Stop (") + Zenvar::ToString(error) + ")");
    const auto previousState = State();
    // Moved aside because the session drops its user now, while SessionEnd still has to say whose
    // session it was.
    auto previousUser = std::move(_user);
    _user = nullptr;
    _registrationStatus = nullptr;
    _error = error;
    _state = SessionState::Stopped;
    ++_runNumber;
    StopRun();
    // Uses the state from before the change; a stop while Starting is reported through the start's
    // own result instead.
    if (previousState == SessionState::Started)
    {
        Signals::SessionEnd signal;
        signal.User = std::move(previousUser);
        signal.Error = error;
        Signal<>::Dispatch(signal);
    }
    else
        Engine::Debug::Log("Session: Not sending SessionEnd signal because the session was never started");
}

void Session::Logout()
{
    if (State() != SessionState::Stopped)
        Stop(SessionError::LoggedOut);
}

// Has no time limit and reports no error: it waits on through a stopped session until one is
// connected again.
Task<> Session::WaitForConnection(AsyncContext ctx)
{
    while (!IsConnected())
        co_await ctx.Yield();
}

void Session::UpdateRegistrationStatus(const fbs::user::RegistrationStatus* status)
{
    // The table is copied into an object of its own, as the message buffer does not last; null
    // clears the status and is announced too.
    _registrationStatus = status ? std::make_shared<const Zenvar::RegistrationStatus>(*status) : nullptr;
    Signal<>::Dispatch(Signals::RegistrationStatusUpdated(_registrationStatus));
}

// ---- receive pipeline ----

Task<bool> Session::CheckConnection(AsyncContext ctx)
{
    if (State() == SessionState::Stopped)
        co_return false;
    // A start in progress is waited out, so the caller gets the answer for the session that
    // results from it.
    while (!ctx.IsCancelled() && State() == SessionState::Starting)
        co_await ctx.Yield();
    const auto socket = Socket();
    co_return socket && socket->IsConnected() && !ctx.IsCancelled();
}

// Only holds back the dispatch: EnqueueMessages keeps reading and sending keep-alives, so frames
// gather in the queue in order and are handled after Resume.
void Session::Pause()
{
    _paused = true;
}

void Session::Resume()
{
    _paused = false;
}

Task<> Session::LoopWait(const AsyncContext& ctx, int interval)
{
    if (interval > 0)
        return ctx.Delay(interval);
    return ctx.Yield();
}

// Keep-alives are held back only while the app is in the background, no ad is showing and no
// purchase is in progress. Without an ad service nothing is held back.
bool Session::KeepAliveHeldBack()
{
    if (UIApplication::NativeState() != NativeApplicationState::Background)
        return false;
    const auto adService = UIApplication::VideoAdService();
    if (!adService || adService->IsShowingAd())
        return false;
    return !UIApplication::IsPurchaseInProgress();
}

// False means that nothing was written. The caller then leaves its timer alone, so with an
// interval of 15, after 40 s without a room, the first round in a room sends at once.
bool Session::SendKeepAlive(const Run& run)
{
    const auto* rooms = ICurrentRoom::Find();
    const auto address = rooms ? rooms->CurrentRoomAddress() : std::nullopt;
    if (!address)
        return false;
    auto fbb = FlatBufferBuilderPool::Get();
    const auto instanceId = fbb->CreateString(address->InstanceId);
    const auto roomId = fbb->CreateString(address->Value);
    const auto keepAlive = socket::CreateKeepAliveEvent(*fbb, roomId, run.spectating, instanceId);
    // The room type decides which client service the request is addressed to; types other than
    // ThreeD go to Room.
    const auto service = address->RoomType == fbs::room::RoomType::ThreeD ? ClientServiceType::Room3D
                                                                          : ClientServiceType::Room;
    auto request = ClientContentExtensions::ToClientRequest(keepAlive, service, std::move(fbb));
    // Written to the Run's own socket, so a late round cannot send into the socket of a newer
    // session.
    run.socket->Write(std::move(request.Payload));
    return true;
}

// The reading side of a run: each round waits, drains the socket, sends a keep-alive if one is due
// and checks the time-out. Frames only go into the queue, because their listeners belong to the
// main thread. For the same reason it works on the Run and leaves its owner alone.
Task<> Session::EnqueueMessages(AsyncContext ctx, std::shared_ptr<Run> run)
{
    auto sendTimer = Stopwatch::StartNew();
    auto receiveTimer = Stopwatch::StartNew();
    try
    {
        for (;;)
        {
            auto wait = LoopWait(ctx, run->loopInterval);
            co_await wait;

            std::optional<std::string> closed;
            try
            {
                // Takes everything that has arrived in one round. An exception from the read is
                // noted in closed instead of leaving the function, so it is logged as a closed
                // socket and ends the loop.
                while (auto bytes = run->socket->TryRead())
                {
                    std::optional<Protocol::ServerFrame> frame;
                    try
                    {
                        frame.emplace(Protocol::Envelope::ReadServerMessage(std::move(*bytes)));
                    }
                    catch (const Protocol::InvalidMessageException& e)
                    {
                        // A damaged frame is dropped; the frames after it still count.
                        Engine::Debug::LogWarning(std::string("Session: Dropped a server frame (") +
                                                  e.what() + ")");
                        continue;
                    }
                    if ((*frame)->Type() == socket::ServerServiceType::KeepAlive)
                    {
                        // Only this restarts the time-out. The frame goes no further, so the
                        // KeepAlive frames read here raise no signal.
                        receiveTimer.Restart();
                        continue;
                    }
                    run->queue.Enqueue(std::move(*frame));
                }
            }
            catch (const std::exception& e)
            {
                closed = ClassInfo::ShortName(typeid(e)) + "\n" + e.what();
            }
            if (closed)
            {
                Engine::Debug::LogWarning("Session: Socket closed (" + *closed + ")");
                break;
            }

            // With no current room nothing goes out and the interval keeps running.
            if (Seconds(sendTimer.Elapsed()) > run->keepAliveInterval && !KeepAliveHeldBack() &&
                SendKeepAlive(*run))
                sendTimer.Restart();

            // With a limit of 20 and the last KeepAlive at 0 s, a round at exactly 20 s still
            // passes and the first one after it ends the loop. A socket that still looks connected
            // is closed, since silence from the server counts as a dead connection.
            if (Seconds(receiveTimer.Elapsed()) > run->keepAliveTimeout)
            {
                if (run->socket->IsConnected())
                    run->socket->Close(WebSocketCloseCode::Away);
                receiveTimer.Restart();
                Engine::Debug::LogWarning("Session: KeepAlive timeout");
                break;
            }
        }
    }
    catch (const AsyncCancelException&)
    {
        // The session stopped.
    }
    catch (const std::exception& e)
    {
        Engine::Debug::LogException(e);
    }
    run->readerEnded = true;
}

// The dispatching side of a run. It takes at most one frame per round, so the handlers of one
// frame return before the next is taken, and a burst of ten frames needs at least ten rounds.
Task<> Session::DequeueMessages(AsyncContext ctx, std::shared_ptr<Run> run)
{
    try
    {
        while (!run->readerEnded.load())
        {
            auto wait = LoopWait(ctx, run->loopInterval);
            co_await wait;
            // A run the session has let go of dispatches nothing more.
            Session* self = run->owner;
            if (!self || self->_paused.load())
                continue;
            auto message = run->queue.TryDequeue();
            if (!message)
                continue;
            try
            {
                self->OnServerMessage(*message);
            }
            catch (...)
            {
                // One failing message does not end the loop; later rounds still take the frames
                // behind it.
                Async::TryHandleUncaughtException(std::current_exception());
            }
        }
    }
    catch (const AsyncCancelException&)
    {
        // The session stopped.
    }
    // This is how a closed socket, a keep-alive time-out or a failed read becomes a lost session.
    Session* self = run->owner;
    // Only the current run may report a loss, and only for a session nobody has stopped, so a
    // reason already set is not replaced. A run released by StopRun has no owner and ends
    // silently.
    if (self && self->_run == run && self->State() != SessionState::Stopped &&
        self->_error == SessionError::None)
        self->Stop(SessionError::ConnectionLost);
}

// Acts on the error flags that end the session, then passes the frame to the dispatcher. Messages
// that are damaged or not handled are logged and dropped, and the session goes on with the next
// one.
void Session::OnServerMessage(const Protocol::ServerFrame& message)
{
    if (State() == SessionState::Stopped)
        return;
    try
    {
        const auto& frame = message.Root();
        if (frame.Type() == socket::ServerServiceType::Error)
        {
            const auto* bytes = frame.Payload();
            if (!bytes)
                throw Protocol::InvalidMessageException("Error reply without payload");
            // Copied because the error may leave in a RequestErrorException, which can outlive the
            // frame.
            auto payload = std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end());
            const auto& table = Protocol::ReadInPlace<fbs::networking::ErrorResponse>(
                std::span<const uint8_t>(payload->data(), payload->size()));
            const std::shared_ptr<const fbs::networking::ErrorResponse> error(payload, &table);
            Engine::Debug::LogWarning(fmt::format(
                "Session: {0}: {1}  (logout={2}  forcedUpdate={3}  redirect={4}  maintenance={5})",
                socket::EnumNameServerServiceType(frame.Type()),
                error->Message() ? error->Message()->str() : "", Flag(error->Logout()),
                Flag(error->ForcedUpdate()), Flag(error->Redirect()), Flag(error->Maintenance())));
            // Logout takes precedence over the other flags, and the reply is not dispatched.
            // During a start, InvalidToken makes StartInternal clear the stored login.
            if (error->Logout())
            {
                Stop(SessionError::InvalidToken);
                return;
            }
            if (error->Maintenance() || error->ForcedUpdate())
            {
                Stop(SessionError::ResponseError);
                // Thrown after Stop, so whoever handles it finds the session ended. The last catch
                // below receives it and offers it to TryHandleUncaughtException, with the reply
                // still attached.
                throw RequestErrorException(typeid(socket::ServerMessage), error);
            }
        }
        const auto socket = Socket();
        // An error reply without any of the three flags above comes here too, and its signal is
        // what ErrorWatch in StartAsync listens for.
        if (socket && socket->IsConnected())
            ServerMessageDispatcher::Dispatch(frame);
    }
    catch (const Protocol::InvalidMessageException& e)
    {
        Engine::Debug::LogWarning(std::string("Session: Dropped a server message (") + e.what() + ")");
    }
    catch (const NotImplementedException& e)
    {
        Engine::Debug::LogWarning(std::string("Session: Dropped a server message (") + e.what() + ")");
    }
    catch (...)
    {
        const auto exception = std::current_exception();
        // An exception that nobody takes is logged and goes on to DequeueMessages.
        if (!Async::TryHandleUncaughtException(exception))
        {
            Engine::Debug::LogException(exception);
            throw;
        }
    }
}

// ---- handlers ----

void Session::OnSessionMetadataEvent(const ServerMessage<socket::system::SessionMetadataEvent>& message)
{
    const auto& event = message.Content;
    const auto metadata = ReadNested<fbs::user::UserSessionMetadata>(event, event->UserSessionMetadata());
    if (!metadata || !metadata->LocalUser())
        throw Protocol::InvalidMessageException("Session metadata without the local user");
    _user = UserManager::GetUser(metadata->LocalUser());
    // Comes before the registration status and SessionBegin are announced, so a refused user
    // causes neither signal.
    if (_environment && _environment->IsAdminOnly() && !_user->HasModPrivilege())
    {
        Stop(SessionError::AdminOnly);
        return;
    }
    UpdateRegistrationStatus(metadata->RegistrationStatus());

    if (const auto crew = ReadNested<fbs::crew::CrewSessionMetadata>(event, event->CrewSessionMetadata()))
    {
        _user->Update(crew->Rank());
        // The crew lies inside its metadata root, so the pointer shares that root's ownership and
        // stays valid if the user keeps it; having no crew is passed on as null.
        _user->UpdateCrew(crew->Crew() ? std::shared_ptr<const fbs::crew::Crew>(crew, crew->Crew())
                                       : nullptr);
    }
    const auto inbox = ReadNested<fbs::inbox::InboxSessionMetadata>(event, event->InboxSessionMetadata());

    Signals::SessionBegin signal;
    signal.User = _user;
    // These point into event, metadata and inbox, which stay alive for the length of the dispatch;
    // a listener must not keep the pointers beyond it.
    signal.MetaData = event.get();
    signal.UserSessionMetaData = metadata.get();
    signal.InboxSessionMetadata = inbox.get();
    signal.IsRestart = _restarting;
    // Sent while the state is still Starting, after the user, registration status and crew have
    // been filled in, so listeners can already read them.
    Signal<>::Dispatch(signal);
    // A listener may have stopped the session meanwhile.
    if (State() == SessionState::Starting)
        _state = SessionState::Started;
}

void Session::OnSpectatorSessionMetadataEvent(
    const ServerMessage<socket::system::SpectatorSessionMetadataEvent>& message)
{
    // Spectating brings no local user here, so _user and the registration status are left
    // untouched.
    Signal<>::Dispatch(Signals::SpectatorSessionBegin(message.Content));
    if (State() == SessionState::Starting)
        _state = SessionState::Started;
}

void Session::OnAppPauseChanged(const Signals::AppPauseChanged& signal)
{
    if (!IsRunning())
        return;
    // The change is only logged; it does not set _paused, which Pause and Resume control.
    Engine::Debug::Log(signal.IsPaused ? "Session: App backgrounded" : "Session: App foregrounded");
}

void Session::OnNativeApplicationStateChanged(const Signals::NativeApplicationStateChanged& signal)
{
    // The state is only logged; KeepAliveHeldBack asks UIApplication for it when a keep-alive is
    // due.
    Engine::Debug::Log(std::string("Session: NativeState = ") + Zenvar::ToString(signal.State));
}

} // namespace Zenvar
