#pragma once

#include "core/AsyncContext.h"
#include "core/IModule.h"
#include "core/Module.h"
#include "core/Signal.h"
#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/SchemaTypes.h"
#include "session/ServerMessage.h"
#include "session/SessionError.h"
#include "session/SessionStartError.h"
#include "session/SessionState.h"
#include "session/WebSocket.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Zenvar
{

class RemoteEnvironment;
class RegistrationStatus;
class User;

namespace Signals
{
struct AppPauseChanged;
struct NativeApplicationStateChanged;
} // namespace Signals

// The client's one link to its server: it logs the player in over HTTP, opens
// the session's WebSocket, runs the receive pipeline (a reader loop on a worker
// that takes frames off the socket, answers the server's keep-alive and sends the
// client's own while a room is current, and a dispatch loop on the main thread
// that raises every queued message as a typed signal), and carries the typed
// sends of every manager. A session is started when the server's session metadata
// arrives. Everything but the reader loop, one-way sends and CheckConnection runs
// on the main thread.
//
// This header names schema types only through their declarations, so that every
// file that talks to the session does not pay for the generated schema. The typed
// sends are declared here and defined in "session/SessionRequests.h", which a
// manager includes together with its own service's generated header.
class Session final : public Module<Session>, public IModule
{
public:
    using ClientServiceType = fbs::networking::socket::ClientServiceType;
    using WebSocketFactory = std::function<std::shared_ptr<WebSocket>(const std::string& url)>;

    struct LoginCredentials
    {
        // NONE (0) until a login type is chosen.
        fbs::networking::http::AnyLoginType LoginType{};
        std::string Username;
        std::string Password;
        // The social service's access token (for Apple, the identity token).
        std::string AccessToken;
        // The account of a device-id login.
        std::string UserId;
    };

    struct LoginResult
    {
        SessionStartErrorPtr Error;
        std::shared_ptr<Zenvar::User> User;
        std::string SessionToken;
    };

    Session();
    ~Session() override;

    // Settings of the module asset, in seconds: the time between two client
    // keep-alives, and the silence of the server after which the socket is given up.
    int KeepAliveInterval() const { return _keepAliveInterval.load(); }
    void SetKeepAliveInterval(int seconds) { _keepAliveInterval = seconds; }
    int KeepAliveTimeout() const { return _keepAliveTimeout.load(); }
    void SetKeepAliveTimeout(int seconds) { _keepAliveTimeout = seconds; }

    // How long each round of the two loops waits (10 ms). Zero makes them yield
    // instead, which only a benchmark of the pipeline's own cost wants.
    int LoopInterval() const { return _loopInterval.load(); }
    void SetLoopInterval(int milliseconds) { _loopInterval = milliseconds; }

    // Makes the transport of later starts; by default the threaded WebSocket.
    static void SetWebSocketFactory(WebSocketFactory factory);

    std::shared_ptr<WebSocket> Socket() const { return _socket.load(); }
    bool IsPaused() const { return _paused.load(); }
    SessionState State() const { return _state.load(); }
    const std::shared_ptr<Zenvar::User>& User() const { return _user; }
    const std::shared_ptr<const Zenvar::RegistrationStatus>& RegistrationStatus() const
    {
        return _registrationStatus;
    }
    bool IsLimitedAccess() const { return _limitedAccess; }
    const std::shared_ptr<RemoteEnvironment>& Environment() const { return _environment; }
    bool IsRunning() const { return State() != SessionState::Stopped; }
    bool IsConnected() const;

    // The HTTP login alone. Invalid credentials throw InvalidOperationException; an
    // HTTP failure throws AsyncCancelException; both are logged first.
    Task<LoginResult> LoginAsync(AsyncContext ctx, LoginCredentials credentials,
                                 std::shared_ptr<RemoteEnvironment> environment);
    // Login, then the socket start. It does not refuse a running session: that
    // session's socket and loops go first. A start whose context is cancelled ends
    // with AsyncCancelException and stores no login.
    Task<SessionStartErrorPtr> StartAsync(AsyncContext ctx, LoginCredentials credentials,
                                          std::shared_ptr<RemoteEnvironment> environment);
    // A start from a known user id and session token; ExistingSession unless stopped.
    Task<SessionStartErrorPtr> StartAsync(AsyncContext ctx, std::string userId, std::string sessionToken,
                                          bool spectating, bool limitedAccess,
                                          std::shared_ptr<RemoteEnvironment> environment);
    // The token start with what the last start used; ExistingSession unless stopped.
    Task<SessionError> RestartAsync(AsyncContext ctx);

    void Stop(SessionError error);
    void Logout();
    // Completes once IsConnected holds; a cancelled context ends it with AsyncCancelException.
    Task<> WaitForConnection(AsyncContext ctx);
    void UpdateRegistrationStatus(const fbs::user::RegistrationStatus* status);

    // False at once when stopped; waits while starting; then whether the socket is
    // connected and the context not cancelled. Any thread.
    Task<bool> CheckConnection(AsyncContext ctx);
    void Pause();
    void Resume();

    // One message taken off the queue (main thread): error replies with the logout,
    // maintenance or forced-update flag stop the session; the rest go to the dispatcher.
    void OnServerMessage(const Protocol::ServerFrame& message);

    // A request and its reply: the reply table with the request's id, or
    // RequestErrorException for an error reply with that id. Ends with
    // AsyncCancelException when the session is not connected, when the context is
    // cancelled, and when the session stops while the request waits. Takes the
    // builder. Main thread. Defined in "session/SessionRequests.h".
    template <class TIn, class TOut>
    Task<std::shared_ptr<const TOut>> SendAsync(AsyncContext ctx, FlatBufferBuilderPtr fbb,
                                                flatbuffers::Offset<TIn> offset,
                                                std::optional<ClientServiceType> envelope = std::nullopt);

    // A one-way message; dropped without an error when the session is not connected.
    // Any thread. Defined in "session/SessionRequests.h".
    template <class TIn>
    Task<> SendAsync(AsyncContext ctx, FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset,
                     std::optional<ClientServiceType> envelope = std::nullopt);

    // The one-way send run on a worker. With `wait` the caller blocks until the
    // bytes are queued for writing, except on the main thread while the session is
    // starting, where waiting would hold up the start itself. Defined in
    // "session/SessionRequests.h".
    template <class TIn>
    void Send(FlatBufferBuilderPtr fbb, flatbuffers::Offset<TIn> offset, bool wait,
              std::optional<ClientServiceType> envelope = std::nullopt);

    // Counts the stops, so that a request can tell that its session has gone.
    uint64_t RunNumber() const { return _runNumber; }

    struct Run;

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    Task<SessionError> StartInternal(AsyncContext ctx, std::string userId, std::string sessionToken,
                                     bool spectating, bool limitedAccess, bool restarting);
    std::string SocketUrl(const std::string& userId, const std::string& sessionToken) const;
    void StopRun();

    // The reader loop works on its run alone, never on the session, which may be
    // gone by the time a stopped reader notices its cancellation.
    static Task<> EnqueueMessages(AsyncContext ctx, std::shared_ptr<Run> run);
    static Task<> DequeueMessages(AsyncContext ctx, std::shared_ptr<Run> run);
    static Task<> LoopWait(const AsyncContext& ctx, int interval);
    // Sends the keep-alive of the current room; false when no room is current.
    static bool SendKeepAlive(const Run& run);
    static bool KeepAliveHeldBack();

    void OnSessionMetadataEvent(
        const ServerMessage<fbs::networking::socket::system::SessionMetadataEvent>& message);
    void OnSpectatorSessionMetadataEvent(
        const ServerMessage<fbs::networking::socket::system::SpectatorSessionMetadataEvent>& message);
    void OnAppPauseChanged(const Signals::AppPauseChanged& signal);
    void OnNativeApplicationStateChanged(const Signals::NativeApplicationStateChanged& signal);

    std::atomic<int> _keepAliveInterval{15};
    std::atomic<int> _keepAliveTimeout{20};
    std::atomic<int> _loopInterval{10};
    std::atomic<std::shared_ptr<WebSocket>> _socket;
    std::shared_ptr<Run> _run;
    uint64_t _runNumber = 0;
    std::atomic<bool> _paused{false};
    SessionError _error = SessionError::None;
    std::string _userId;
    std::string _sessionToken;
    std::atomic<bool> _spectating{false};
    bool _restarting = false;
    std::shared_ptr<RemoteEnvironment> _defaultEnvironment;
    std::atomic<SessionState> _state{SessionState::Stopped};
    std::shared_ptr<Zenvar::User> _user;
    std::shared_ptr<const Zenvar::RegistrationStatus> _registrationStatus;
    bool _limitedAccess = false;
    std::shared_ptr<RemoteEnvironment> _environment;

    SignalDelegate<ServerMessage<fbs::networking::socket::system::SessionMetadataEvent>> _onSessionMetadata;
    SignalDelegate<ServerMessage<fbs::networking::socket::system::SpectatorSessionMetadataEvent>>
        _onSpectatorMetadata;
    SignalDelegate<Signals::AppPauseChanged> _onAppPauseChanged;
    SignalDelegate<Signals::NativeApplicationStateChanged> _onNativeStateChanged;
};

} // namespace Zenvar
