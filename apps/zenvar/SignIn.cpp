/*
 * Prepares the session's settings, signs in and logs how the session fares. ConfigureSession sets
 * the identity and the environments first; SignInAsync then needs the loaded Session module and
 * picks given credentials over the stored login. Two signal listeners log the begin and end of
 * sessions from then on, while ReportSession logs the state on demand.
 */
#include "SignIn.h"

#include "core/Module.h"
#include "platform/engine/Debug.h"
#include "session/DeviceConfiguration.h"
#include "session/HttpManager.h"
#include "session/RemoteEnvironment.h"
#include "session/Session.h"
#include "session/SessionSignals.h"
#include "session/Settings.h"
#include "session/UIApplication.h"
#include "session/User.h"

namespace Zenvar::App
{

namespace
{

void OnSessionBegin(const Signals::SessionBegin& signal)
{
    Engine::Debug::Log("Zenvar: session begun for " + (signal.User ? signal.User->Name() : std::string("?")));
}

void OnSessionEnd(const Signals::SessionEnd& signal)
{
    Engine::Debug::Log(std::string("Zenvar: session ended (") + ToString(signal.Error) + ")");
}

// The delegates have static lifetime, so they remain valid for as long as the listeners stay
// added.
const SignalDelegate<Signals::SessionBegin> s_onBegin(&OnSessionBegin);
const SignalDelegate<Signals::SessionEnd> s_onEnd(&OnSessionEnd);

} // namespace

void ConfigureSession(const std::string& environmentsFile, const std::string& environment)
{
    // The HTTP API's address carries the client's identity.
    const auto device = DeviceConfiguration::Current();
    HttpManager::SetClientVersion(device.ClientVersion);
    HttpManager::SetApplicationId(device.BundleId);

    UIApplication::SetEnvironments(RemoteEnvironment::LoadAll(environmentsFile));
    // An empty name leaves the stored choice of environment alone. The list is set before this, so
    // that the selection below is looked up among the loaded environments.
    if (!environment.empty())
        Settings::SetRemoteEnvironment(environment);
    const auto selected = UIApplication::SelectedEnvironment();
    Engine::Debug::Log("Zenvar: environment " + (selected ? selected->Name() : std::string("(none)")));
}

// The options are taken by value, so the coroutine keeps its own copy while it is suspended.
Task<> SignInAsync(AsyncContext ctx, SignInOptions options)
{
    // The listeners are added on the first call only; a second sign-in would otherwise log each
    // begin and end twice.
    static bool listening = false;
    if (!listening)
    {
        Signal<>::AddListener(s_onBegin);
        Signal<>::AddListener(s_onEnd);
        listening = true;
    }
    auto& session = Module<>::Get<Session>();
    SessionStartErrorPtr result;
    if (!options.Username.empty())
    {
        Engine::Debug::Log("Zenvar: signing in as " + options.Username);
        Session::LoginCredentials credentials;
        credentials.LoginType = fbs::networking::http::AnyLoginType::LoginPassword;
        credentials.Username = options.Username;
        credentials.Password = options.Password;
        // Stored before the attempt, so the name is kept even when the sign-in fails.
        Settings::SetLoginUsername(options.Username);
        auto start = session.StartAsync(ctx, credentials, nullptr);
        result = co_await start;
    }
    else if (Settings::HasValidLoginInfo())
    {
        Engine::Debug::Log("Zenvar: signing in with the stored login");
        auto start = session.StartAsync(ctx, Settings::LoginUserId(), Settings::LoginSessionToken(), false,
                                        false, nullptr);
        result = co_await start;
    }
    else
    {
        Engine::Debug::LogWarning("Zenvar: no stored login for this environment; sign in with --login NAME");
        // Ends without an error: the program runs on without a session.
        co_return;
    }
    // The result is an object in either case; success is the error value None.
    if (result->Error() == SessionError::None)
        Engine::Debug::Log(std::string("Zenvar: signed in, session ") + ToString(session.State()));
    else
        Engine::Debug::LogWarning(std::string("Zenvar: sign-in failed (") + ToString(result->Error()) + ")");
}

void ReportSession()
{
    auto* session = Session::Instance();
    // Without a session object there is nothing to log. The client calls this before it unloads
    // the modules, while the session can still tell its state.
    if (!session)
        return;
    Engine::Debug::Log(std::string("Zenvar: session ") + ToString(session->State()) +
                       (session->IsConnected() ? ", connected" : ", not connected"));
}

} // namespace Zenvar::App
