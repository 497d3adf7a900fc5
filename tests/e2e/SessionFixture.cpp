/*
 * Builds the client and server pair that the end-to-end tests run against, and takes it down
 * again. Construction puts the stores, server and environment in place before it binds the
 * modules; destruction unbinds the modules first and removes the folder last. In between, an
 * operation is launched as a coroutine and the harness is stepped until its outcome is marked
 * done, which lets a test body read as synchronous code. Stores, environments and settings are
 * reached through static setters, so one fixture's values stay in force until its destructor or
 * the next fixture replaces them.
 */
#include "protocol/Schema.h"
#include "SessionFixture.h"

#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"

namespace Zenvar::Testing
{

namespace
{

// Uniqueness rests on the two random numbers alone, because create_directories accepts a folder
// that already exists.
std::filesystem::path NewFolder()
{
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zenvar-e2e-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Awaits each bind before starting the next, so the vector's order is the bind order and a throw
// leaves the later modules unbound. The vector is taken by value to live in the coroutine frame
// across suspensions.
Task<> BindAll(AsyncContext ctx, std::vector<std::shared_ptr<Module<>>> modules)
{
    for (const auto& module : modules)
    {
        auto bind = module->BindAsync(ctx);
        co_await bind;
    }
}

} // namespace

// The context count is read after the harness is constructed and before any module binds, which
// gives the destructor a level to wait for.
SessionFixture::SessionFixture() : folder(NewFolder()), _contextBaseline(AsyncStats::ContextCount.Value())
{
    // The session's keep-alive time-out runs on the manual clock while its replies
    // come over real sockets.
    harness.SetPacedToRealTime(true);
    auto store = Storage::KeyValueStore::Open(folder / "client" / "prefs.db");
    Storage::KeyValueStore::SetDefault(store);
    Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(store));

    Dev::DevServerOptions options;
    options.DataFolder = folder / "server";
    // Time-outs run on the manual clock: the server sends keep-alives only when told.
    options.KeepAliveInterval = std::chrono::milliseconds(0);
    options.Log = [](const std::string&) {};
    server = std::make_unique<Dev::DevServer>(options);
    account = server->Accounts().Ensure("alice", Password);
    server->Start();

    // The addresses are read after Start, since the port is chosen by then. They are pasted into
    // the JSON unescaped, so they must not contain quotes.
    const std::string json = R"([{"name": "Local", "httpUrl": ")" + server->HttpUrl() +
                             R"(", "webSocketUrl": ")" + server->WebSocketUrl() + R"(", "cdnUrl": ")" +
                             server->CdnUrl() + R"("}])";
    auto environments = RemoteEnvironment::FromJson(json);
    environment = environments.front();
    UIApplication::SetEnvironments(environments);
    Settings::SetRemoteEnvironment("Local");

    modules = {std::make_shared<Settings>(), std::make_shared<CoreModule>(), std::make_shared<HttpManager>(),
               std::make_shared<UserManager>(), std::make_shared<Session>()};
    auto load = LaunchVoid([modules = modules](AsyncContext ctx) { return BindAll(ctx, modules); });
    EXPECT_TRUE(Finish(load));
    EXPECT_FALSE(load->error);
    session = Session::Instance();
    // The manual clock runs ahead of the server's real time while frames have work:
    // only the tests of the keep-alive keep its real time-out.
    session->SetKeepAliveTimeout(3600);
}

SessionFixture::~SessionFixture()
{
    // Reverse bind order, so a module goes before those bound ahead of it.
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        (*it)->Unbind();
    // The transport's write loop ends only as time moves.
    harness.StepUntil([&] { return AsyncStats::ContextCount.Value() <= _contextBaseline; });
    server->Stop();
    UIApplication::SetEnvironments({});
    Storage::ProtectedStore::SetDefault(nullptr);
    // The store is closed before its folder is removed.
    if (auto store = Storage::KeyValueStore::Default())
        store->Close();
    Storage::KeyValueStore::SetDefault(nullptr);
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

Session::LoginCredentials SessionFixture::PasswordLogin(const std::string& username,
                                                        const std::string& password) const
{
    Session::LoginCredentials credentials;
    credentials.LoginType = fbs::networking::http::AnyLoginType::LoginPassword;
    credentials.Username = username;
    credentials.Password = password;
    return credentials;
}

SessionStartErrorPtr SessionFixture::Start(const Session::LoginCredentials& credentials)
{
    auto* s = session;
    auto start = Launch<SessionStartErrorPtr>([s, credentials](AsyncContext ctx)
                                              { return s->StartAsync(ctx, credentials, nullptr); });
    EXPECT_TRUE(Finish(start));
    // Rethrowing lets a test catch the coroutine's failure as if Start itself had thrown. After a
    // time-out there is neither error nor value, and the result is null.
    if (start->error)
        std::rethrow_exception(start->error);
    return start->value.value_or(nullptr);
}

void SessionFixture::StartOrFail()
{
    const auto result = Start(PasswordLogin());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Error(), SessionError::None);
    ASSERT_EQ(session->State(), SessionState::Started);
}

bool SessionFixture::WaitForState(SessionState state, int maxFrames)
{
    return harness.StepUntil([&] { return session->State() == state; }, maxFrames);
}

// The last frame is shortened to land exactly on the total: Pass(250) steps 100, 100 and 50. The
// step must be positive or the loop does not end.
void SessionFixture::Pass(int milliseconds, int step)
{
    for (int passed = 0; passed < milliseconds; passed += step)
        harness.Step(1, std::min(step, milliseconds - passed));
}

std::vector<uint8_t> SessionFixture::UserFrame(fbs::networking::socket::user::AnyServerContent tag,
                                               const std::string& id)
{
    flatbuffers::FlatBufferBuilder fbb;
    // A table without fields can stand under whichever tag is given. It is finished before
    // CreateServerContent begins, because FlatBuffers does not allow one table to be built inside
    // another.
    const auto table = flatbuffers::Offset<void>(fbb.EndTable(fbb.StartTable()));
    fbb.Finish(fbs::networking::socket::user::CreateServerContent(fbb, tag, table));
    // The span only views the builder's memory, so the builder has to outlive the call below.
    const std::span<const uint8_t> payload(fbb.GetBufferPointer(), fbb.GetSize());
    return Protocol::Envelope::BuildServerMessage(fbs::networking::socket::ServerServiceType::User, payload,
                                                  id.empty() ? std::nullopt
                                                             : std::optional<std::string_view>(id));
}

} // namespace Zenvar::Testing
