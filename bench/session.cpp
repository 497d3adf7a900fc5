// A WebSocket round trip of a 1 KiB frame on loopback, and a durable settings write.
#include "support/LoopbackServers.h"

#include "platform/net/WebSocketClient.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/ProtectedStore.h"
#include "session/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace Zenvar;

namespace
{

// Times two kinds of blocking work: an echo over a loopback WebSocket, and settings written to or
// read from a key-value store on disk. Each benchmark waits on the asynchronous call's result, so
// an iteration ends only when its work has. The settings benchmarks reach their store through
// process-wide defaults, which StoreDir installs for its own lifetime and which must be in place
// before Settings is used.
void BM_WebSocketRoundTrip1KiB(benchmark::State& state)
{
    Testing::WebSocketTestServer server;
    Net::WebSocketClient client;
    client.ConnectAsync(server.Url()).Result();
    std::vector<uint8_t> frame(1024, 0x5a);
    std::vector<uint8_t> buffer(8192);
    for (auto _ : state)
    {
        client.SendAsync(frame, Net::WebSocketMessageType::Binary, true).Result();
        size_t received = 0;
        // One message may arrive in several pieces, so counts are added up until the end flag; the
        // buffer is reused because only the length is checked.
        for (;;)
        {
            auto r = client.ReceiveAsync(buffer).Result();
            received += r.Count;
            if (r.EndOfMessage)
                break;
        }
        if (received != frame.size())
            state.SkipWithError("short echo");
    }
    client.CloseAsync(1000, "").Result();
    // Counts both directions: 1024 bytes out and 1024 back per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * 1024);
}
BENCHMARK(BM_WebSocketRoundTrip1KiB)->UseRealTime();

class StoreDir
{
public:
    StoreDir()
    {
        // mkdtemp overwrites the six X characters in place, so it needs this writable local
        // string.
        std::string p = (std::filesystem::temp_directory_path() / "zenvar-bench-XXXXXX").string();
        if (!mkdtemp(p.data()))
            std::abort();
        path = p;
        store = Storage::KeyValueStore::Open(path / "prefs.db");
        Storage::KeyValueStore::SetDefault(store);
        Storage::ProtectedStore::SetDefault(std::make_shared<Storage::ProtectedStore>(store));
    }
    ~StoreDir()
    {
        // Clears the defaults before closing, so Settings cannot reach a closed store; the files
        // go last.
        Storage::ProtectedStore::SetDefault(nullptr);
        Storage::KeyValueStore::SetDefault(nullptr);
        store->Close();
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
    std::shared_ptr<Storage::KeyValueStore> store;
};

// One setting written and made durable (one synced commit per iteration).
void BM_SettingsWriteDurable(benchmark::State& state)
{
    StoreDir dir;
    int i = 0;
    for (auto _ : state)
    {
        // The counter makes every value new: player-0, player-1 and so on.
        Settings::SetLoginUsername("player-" + std::to_string(i++));
        Settings::FlushAsync().Result();
    }
}
BENCHMARK(BM_SettingsWriteDurable)->UseRealTime();

// A sealed credential written and made durable.
void BM_SettingsSealedWriteDurable(benchmark::State& state)
{
    StoreDir dir;
    int i = 0;
    for (auto _ : state)
    {
        Settings::SetLoginSessionToken("token-" + std::to_string(i++));
        Settings::FlushAsync().Result();
    }
}
BENCHMARK(BM_SettingsSealedWriteDurable)->UseRealTime();

// A setting read (from memory).
void BM_SettingsRead(benchmark::State& state)
{
    StoreDir dir;
    Settings::SetLoginUsername("player");
    for (auto _ : state)
        benchmark::DoNotOptimize(Settings::LoginUsername());
}
BENCHMARK(BM_SettingsRead);

} // namespace

BENCHMARK_MAIN();
