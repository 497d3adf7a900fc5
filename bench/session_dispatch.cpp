// The receive pipeline's own cost: frames through the session's reader loop
// (verification, keep-alive check, queue) and dispatch loop (error check, payload
// copy and verification, typed raise), with the loops' 10 ms pacing switched off;
// and the dispatcher alone, per message.

#include "core/Async.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "platform/tasks/ConcurrentQueue.h"
#include "protocol/Envelope.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "protocol/Schema.h"
#include "session/CoreModule.h"
#include "session/RemoteEnvironment.h"
#include "session/ServerMessage.h"
#include "session/ServerMessageDispatcher.h"
#include "session/Session.h"
#include "session/UIApplication.h"
#include "session/UserManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

namespace
{

using namespace Zenvar;
namespace socket = fbs::networking::socket;

// Builds server frames by hand and pushes them through a real session that runs on an in-memory
// transport. Pipeline brings up stores, engine loop, async runtime, modules and session once, on
// first use, and benchmarks share it. A frame goes from the socket's queue through the session's
// loops to a signal listener, which counts it. Nothing advances unless EngineLoop::Step is called,
// so both setup and measurement pump that loop themselves. The main function must shut the
// pipeline down after the last benchmark.
std::vector<uint8_t> Frame(socket::ServerServiceType type, const std::vector<uint8_t>& payload,
                           const char* id)
{
    // A null id becomes an absent one, as in the metadata frame; the mute frame carries an id.
    return Protocol::Envelope::BuildServerMessage(type, payload,
                                                  id ? std::optional<std::string_view>(id) : std::nullopt);
}

std::vector<uint8_t> MuteFrame()
{
    flatbuffers::FlatBufferBuilder fbb;
    // Starting and ending a table with no fields gives an empty one. The union takes an untyped
    // offset, and the MuteEvent tag beside it tells the reader what it is.
    const auto table = flatbuffers::Offset<void>(fbb.EndTable(fbb.StartTable()));
    fbb.Finish(socket::user::CreateServerContent(fbb, socket::user::AnyServerContent::MuteEvent, table));
    // Copies the bytes out, since the builder frees its buffer on return.
    return Frame(socket::ServerServiceType::User,
                 {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()},
                 "0123456789abcdef01234567");
}

std::vector<uint8_t> MetadataFrame()
{
    flatbuffers::FlatBufferBuilder user;
    // FlatBuffers forbids creating strings or tables while another table is open, so the id, name
    // and user come before the metadata builder.
    const auto id = user.CreateString("0123456789abcdef01234567");
    const auto name = user.CreateString("bench");
    const auto local = fbs::user::CreateUser(user, id, name);
    fbs::user::UserSessionMetadataBuilder metadata(user);
    metadata.add_LocalUser(local);
    user.Finish(metadata.Finish());
    flatbuffers::FlatBufferBuilder fbb;
    // The metadata is a complete buffer of its own, embedded in the event as a plain byte vector.
    const auto nested = fbb.CreateVector(user.GetBufferPointer(), user.GetSize());
    const auto event = socket::system::CreateSessionMetadataEvent(fbb, nested);
    fbb.Finish(socket::system::CreateServerContent(
        fbb, socket::system::AnyServerContent::SessionMetadataEvent, event.Union()));
    return Frame(socket::ServerServiceType::System,
                 {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()}, nullptr);
}

// A transport in memory: frames handed to it are read by the session's reader.
class MemorySocket final : public WebSocket
{
public:
    explicit MemorySocket(const std::string& url) : WebSocket(url) {}
    bool IsConnected() const override { return true; }
    Task<> ConnectAsync(AsyncContext) override { co_return; }
    // Outgoing data is dropped, so nothing ever answers the session; only queued frames reach it.
    void Write(std::vector<uint8_t>) override {}
    std::optional<std::vector<uint8_t>> TryRead() override { return Incoming.TryDequeue(); }
    void Close(WebSocketCloseCode) override {}

    ConcurrentQueue<std::vector<uint8_t>> Incoming;
};

// The engine, the runtime and one started session on the memory transport, made
// once for the program.
struct Pipeline
{
    std::filesystem::path folder;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    std::shared_ptr<UserManager> users = std::make_shared<UserManager>();
    std::shared_ptr<CoreModule> core = std::make_shared<CoreModule>();
    // Set by the factory when the session asks for a transport, so it is null before that;
    // benchmarks enqueue into it directly.
    std::shared_ptr<MemorySocket> socket;
    std::atomic<int64_t> dispatched{0};
    // Captures this, so a Pipeline must stay at one address; Instance holds it by pointer.
    SignalDelegate<ServerMessage<socket::user::MuteEvent>> listener{
        [this](const ServerMessage<socket::user::MuteEvent>&)
        { dispatched.fetch_add(1, std::memory_order_relaxed); }};

    // The order matters: Run steps the engine loop and starts async work, so both are initialised
    // before the first bind, and the environments and socket factory are in place before the
    // session starts. The listener is added last, when the session start has finished.
    Pipeline() : folder(std::filesystem::temp_directory_path() / "zenvar-bench-session")
    {
        Engine::Debug::SetConsoleOutput(false);
        auto store = Storage::KeyValueStore::Open(folder / "prefs.db");
        Storage::KeyValueStore::SetDefault(store);
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(store));
        Engine::EngineLoop::Initialize();
        Async::Load();
        UIApplication::SetEnvironments(RemoteEnvironment::FromJson(
            R"([{"name": "Bench", "httpUrl": "http://127.0.0.1:9/api", "webSocketUrl": "ws://127.0.0.1:9/socket?"}])"));
        Session::SetWebSocketFactory(
            [this](const std::string& url)
            {
                socket = std::make_shared<MemorySocket>(url);
                // Queued before the socket is handed over, so the metadata is the first frame the
                // session can read.
                socket->Incoming.Enqueue(MetadataFrame());
                return socket;
            });
        Run([this](const AsyncContext& ctx) { return core->BindAsync(ctx); });
        Run([this](const AsyncContext& ctx) { return users->BindAsync(ctx); });
        Run([this](const AsyncContext& ctx) { return session->BindAsync(ctx); });
        // No pacing: each loop yields instead of waiting 10 ms.
        session->SetLoopInterval(0);
        // A large limit, because no frames arrive between batches or while other benchmarks run.
        session->SetKeepAliveTimeout(1'000'000);
        auto* s = session.get();
        Run(
            [s](const AsyncContext& ctx) -> Task<> {
                // The lambda is no coroutine; it returns the task of Ignore, which keeps the start
                // task in its own frame.
                return Ignore(s->StartAsync(ctx, "0123456789abcdef01234567", "token", false, false, nullptr));
            });
        Signal<ServerMessage<socket::user::MuteEvent>>::AddListener(listener);
    }

    // Drops the start error to turn the result into a plain Task<>. A failed start therefore shows
    // only in the session's state, which the loop benchmark checks.
    static Task<> Ignore(Task<SessionStartErrorPtr> start) { co_await start; }

    // Drives a task to completion on the calling thread by stepping the loop; an invalid task ends
    // the wait at once.
    template <class F> void Run(F f)
    {
        auto ctx = Async::Run(std::move(f));
        auto task = ctx.GetTask();
        while (task.IsValid() && !task.IsCompleted())
            Engine::EngineLoop::Step();
    }

    // Undoes the setup from the top down: listener, then modules in reverse order of binding, then
    // runtime, engine loop and stores. The factory is cleared because it captures this.
    void Shutdown()
    {
        Signal<ServerMessage<socket::user::MuteEvent>>::RemoveListener(listener);
        session->Unbind();
        users->Unbind();
        core->Unbind();
        Session::SetWebSocketFactory(nullptr);
        // Gives work still queued after unbinding a chance to run while the loop and the runtime
        // exist.
        for (int i = 0; i < 100; ++i)
            Engine::EngineLoop::Step();
        auto dispatcher = Async::Unload();
        if (dispatcher.IsValid())
            dispatcher.Wait();
        Engine::EngineLoop::Shutdown();
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::Default()->Close();
        Storage::KeyValueStore::SetDefault(nullptr);
        std::error_code ignored;
        // The error_code overload keeps a failed delete from throwing.
        std::filesystem::remove_all(folder, ignored);
    }

    // Hands out the holder itself, so main can see whether a pipeline exists without creating one,
    // and can empty it.
    static std::unique_ptr<Pipeline>& Instance()
    {
        static std::unique_ptr<Pipeline> pipeline;
        return pipeline;
    }
    static Pipeline& Get()
    {
        if (!Instance())
            Instance() = std::make_unique<Pipeline>();
        return *Instance();
    }
};

void BM_ReaderAndDispatchLoops(benchmark::State& state)
{
    auto& pipeline = Pipeline::Get();
    if (pipeline.session->State() != SessionState::Started)
    {
        state.SkipWithError("the session did not start");
        return;
    }
    const auto frame = MuteFrame();
    const int64_t batch = state.range(0);
    for (auto _ : state)
    {
        // Counts from the current total, since the dispatcher benchmark raises the same listener:
        // with 3000 already counted and a batch of 1000, the target is 4000.
        const int64_t target = pipeline.dispatched.load() + batch;
        // Each enqueue copies the frame, and that copy is part of the measured time.
        for (int64_t i = 0; i < batch; ++i)
            pipeline.socket->Incoming.Enqueue(frame);
        while (pipeline.dispatched.load(std::memory_order_relaxed) < target)
            Engine::EngineLoop::Step();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel("frames");
}
BENCHMARK(BM_ReaderAndDispatchLoops)->Arg(1000)->Unit(benchmark::kMillisecond);

// One verified frame handed to the dispatcher, with one listener on its channel.
void BM_DispatchOneMessage(benchmark::State& state)
{
    // Called for its effects: the runtime is up and the listener registered.
    Pipeline::Get();
    // Read once outside the loop, so verification is not timed here.
    const auto frame = Protocol::Envelope::ReadServerMessage(MuteFrame());
    for (auto _ : state)
        ServerMessageDispatcher::Dispatch(frame.Root());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchOneMessage);

// The reader's share: verifying one envelope.
void BM_VerifyFrame(benchmark::State& state)
{
    // Needs no pipeline; if a filter selects this benchmark alone, main finds none to shut down.
    const auto bytes = MuteFrame();
    for (auto _ : state)
    {
        auto frame = Protocol::Envelope::ReadServerMessage(bytes);
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyFrame);

} // namespace

// Written out in place of BENCHMARK_MAIN so that the pipeline is torn down in order here, not by
// static destruction.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (auto& pipeline = Pipeline::Instance())
    {
        pipeline->Shutdown();
        pipeline.reset();
    }
    return 0;
}
