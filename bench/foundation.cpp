// The runtime's hot paths: signal dispatch, an operation on the main thread, and a
// unit through a work queue.

#include "core/Async.h"
#include "core/AsyncQueue.h"
#include "core/FunctionWorker.h"
#include "core/Signal.h"
#include "platform/engine/EngineLoop.h"

#include <benchmark/benchmark.h>

using namespace Zenvar;

namespace
{
// Times three paths: a signal sent to eight listeners, a coroutine run to its end on the main
// thread's context, and 1000 units passed through a FunctionQueue. The signal benchmark registers
// its listeners before the loop and removes them after it. The other two first create a Runtime,
// which starts the engine loop and then Async, and stops them in reverse order when the benchmark
// ends.
struct BenchSignal : ISignal
{
    int value = 0;
};

struct Listener
{
    int64_t sum = 0;
    void On(const BenchSignal& s) { sum += s.value; }
};

void BM_SignalDispatchToEightListeners(benchmark::State& state)
{
    // The listeners are registered by address, so the vector must not grow or move until they are
    // removed again.
    std::vector<Listener> listeners(8);
    for (auto& l : listeners)
        Signal<BenchSignal>::AddListener({&l, &Listener::On});
    BenchSignal s;
    s.value = 1;
    for (auto _ : state)
        Signal<BenchSignal>::Dispatch(s);
    // The registrations outlive this function's variables. Left in place, they would point to
    // destroyed listeners at the next dispatch.
    for (auto& l : listeners)
        Signal<BenchSignal>::RemoveListener({&l, &Listener::On});
    benchmark::DoNotOptimize(listeners[0].sum);
}
BENCHMARK(BM_SignalDispatchToEightListeners);

struct Runtime
{
    Runtime()
    {
        Engine::EngineLoop::Initialize();
        Async::Load();
    }
    ~Runtime()
    {
        // Waits until Async has finished unloading, while the engine loop is still there.
        Async::Unload().Wait();
        Engine::EngineLoop::Shutdown();
    }
};

void BM_AsyncRunToCompletionOnTheMainThread(benchmark::State& state)
{
    Runtime runtime;
    int ran = 0;
    for (auto _ : state)
    {
        auto ctx = Async::Run([&ran]() -> Task<> {
            ++ran;
            co_return;
        });
        // One drain of the main thread's context runs the posted start.
        Engine::EngineLoop::MainContext().Drain();
        benchmark::DoNotOptimize(ctx);
    }
    // Each iteration must finish its operation within its single drain; otherwise the time would
    // cover starts without completions.
    if (ran != static_cast<int>(state.iterations()))
        state.SkipWithError("operations did not complete");
}
BENCHMARK(BM_AsyncRunToCompletionOnTheMainThread);

Task<> EnqueueMany(AsyncContext, FunctionQueue* queue, int64_t count)
{
    std::function<Task<>()> unit = []() -> Task<> { co_return; };
    for (int64_t i = 0; i < count; ++i)
        co_await queue->EnqueueAsync(unit, AsyncPriority::Default);
}

void BM_QueuedUnitThroughAWorkQueue(benchmark::State& state)
{
    Runtime runtime;
    FunctionQueue queue(2, nullptr, nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Must match the factor in SetItemsProcessed below, or the reported rate is wrong.
        int64_t batch = 1000;
        state.ResumeTiming();
        // Enqueued from a pool operation, so the benchmark measures the queue, not the frame loop.
        auto ctx = Async::RunInThread([&queue, batch](const AsyncContext& c) { return EnqueueMany(c, &queue, batch); });
        ctx.Join();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Disposed while Async is still loaded: the Runtime destructor runs only when the function
    // returns.
    queue.Dispose().Wait();
}
BENCHMARK(BM_QueuedUnitThroughAWorkQueue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
