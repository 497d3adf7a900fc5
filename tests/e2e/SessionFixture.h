#pragma once

#include "protocol/Schema.h"
#include "session/FakeRoomManager.h"
#include "support/EngineHarness.h"

#include "core/Async.h"
#include "core/AsyncStats.h"
#include "DevServer.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/CoreModule.h"
#include "session/HttpManager.h"
#include "session/RemoteEnvironment.h"
#include "session/Session.h"
#include "session/SessionSignals.h"
#include "session/Settings.h"
#include "session/UIApplication.h"
#include "session/UserManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Zenvar::Testing
{

// What an operation started by a test came to: its value or its failure.
template <class T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    AsyncContext context;

    // The failure rethrown as E, or none when it is not one.
    template <class E> std::optional<E> ErrorAs() const
    {
        if (!error)
            return std::nullopt;
        try
        {
            std::rethrow_exception(error);
        }
        catch (const E& e)
        {
            return e;
        }
        catch (...)
        {
        }
        return std::nullopt;
    }
};

struct Unit
{
};

namespace Detail
{
template <class T> Task<> Capture(Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try
    {
        out->value = co_await task;
    }
    catch (...)
    {
        out->error = std::current_exception();
    }
    out->done = true;
}

inline Task<> CaptureVoid(Task<> task, std::shared_ptr<Outcome<Unit>> out)
{
    try
    {
        co_await task;
        out->value = Unit{};
    }
    catch (...)
    {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace Detail

// Records every raise of a signal while it lives.
template <class T> class Recorder
{
public:
    Recorder() { Signal<T>::AddListener(_listener); }
    explicit Recorder(std::function<void(const T&)> also) : _also(std::move(also))
    {
        Signal<T>::AddListener(_listener);
    }
    ~Recorder() { Signal<T>::RemoveListener(_listener); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<T>& Received() const { return _received; }
    size_t Count() const { return _received.size(); }

private:
    std::function<void(const T&)> _also;
    std::vector<T> _received;
    SignalDelegate<T> _listener{[this](const T& value)
                                {
                                    if (_also)
                                        _also(value);
                                    _received.push_back(value);
                                }};
};

// The client's session against the local server over real loopback sockets, with
// the engine on a manual clock: the server on a free port, an environment named
// Local pointing at it, a settings store of the test's own, and the modules the
// session needs bound as the client binds them.
class SessionFixture : public ::testing::Test
{
protected:
    static constexpr const char* Password = "correct horse";

    SessionFixture();
    ~SessionFixture() override;

    // An operation on the main thread that runs `start` under its own context.
    template <class T> std::shared_ptr<Outcome<T>> Launch(std::function<Task<T>(AsyncContext)> start)
    {
        auto out = std::make_shared<Outcome<T>>();
        out->context =
            Async::Run([start, out](const AsyncContext& ctx) { return Detail::Capture<T>(start(ctx), out); });
        return out;
    }
    std::shared_ptr<Outcome<Unit>> LaunchVoid(std::function<Task<>(AsyncContext)> start)
    {
        auto out = std::make_shared<Outcome<Unit>>();
        out->context = Async::Run([start, out](const AsyncContext& ctx)
                                  { return Detail::CaptureVoid(start(ctx), out); });
        return out;
    }
    template <class T> bool Finish(const std::shared_ptr<Outcome<T>>& out, int maxFrames = 3000)
    {
        return harness.StepUntil([&] { return out->done; }, maxFrames);
    }

    Session::LoginCredentials PasswordLogin(const std::string& username = "alice",
                                            const std::string& password = Password) const;
    // A password start run to its end.
    SessionStartErrorPtr Start(const Session::LoginCredentials& credentials);
    // Started, or the test fails.
    void StartOrFail();
    // Frames until the session's state is `state`.
    bool WaitForState(SessionState state, int maxFrames = 3000);
    // Steps `milliseconds` of the manual clock in frames of `step` milliseconds.
    void Pass(int milliseconds, int step = 100);

    // A frame of the user service with the member and an empty table.
    static std::vector<uint8_t> UserFrame(fbs::networking::socket::user::AnyServerContent tag,
                                          const std::string& id = {});

    EngineHarness harness;
    FakeRoomManager rooms;
    std::filesystem::path folder;
    std::unique_ptr<Dev::DevServer> server;
    Dev::Account account;
    std::shared_ptr<RemoteEnvironment> environment;
    std::vector<std::shared_ptr<Module<>>> modules;
    Session* session = nullptr;

private:
    int64_t _contextBaseline;
};

} // namespace Zenvar::Testing
