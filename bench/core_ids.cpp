// Ids and hashes on their hot paths: a fresh id per request envelope, ids parsed
// from server text, and the 64-bit hash of a URL-sized text.

#include "core/HashBuilder.h"
#include "core/ObjectId.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>

using namespace Zenvar;

namespace
{

// Times one operation per benchmark on ids and text hashes: creating an id, printing it, parsing
// it, finding it in a map, or hashing a 64-character text. The inputs are prepared ahead of the
// state loop, so only the loop body counts towards the result. Results go through DoNotOptimize,
// without which the compiler could drop the work as unused.
void BM_ObjectIdGenerateNewId(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectId::GenerateNewId());
}
BENCHMARK(BM_ObjectIdGenerateNewId);

void BM_ObjectIdGenerateNewIdWithTimestamp(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectId::GenerateNewId(1767225600));
}
BENCHMARK(BM_ObjectIdGenerateNewIdWithTimestamp);

void BM_ObjectIdGenerateNewIdToString(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectId::GenerateNewId().ToString());
}
BENCHMARK(BM_ObjectIdGenerateNewIdToString);

void BM_ObjectIdParseText(benchmark::State& state)
{
    const std::string text = "5f1a2b3c4d5e6f7081920a1b";
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectId(text));
}
BENCHMARK(BM_ObjectIdParseText);

void BM_ObjectIdTryParse(benchmark::State& state)
{
    // These are the same 24 digits as in BM_ObjectIdParseText but in upper case, so the two
    // timings differ in letter case as well as in the parsing call.
    const std::string text = "5F1A2B3C4D5E6F7081920A1B";
    ObjectId id;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ObjectId::TryParse(text, id));
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_ObjectIdTryParse);

void BM_ObjectIdMapLookup(benchmark::State& state)
{
    std::unordered_map<ObjectId, int> map;
    for (int i = 0; i < 10000; ++i)
        map.emplace(ObjectId::GenerateNewId(i), i);
    ObjectId key = ObjectId::GenerateNewId(5000);
    // The key comes from its own GenerateNewId call and need not equal the entry the loop stored
    // for 5000. Inserting it makes the lookup below a hit.
    map.emplace(key, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(key));
}
BENCHMARK(BM_ObjectIdMapLookup);

void BM_HashAsciiText64(benchmark::State& state)
{
    static constexpr std::string_view url =
        "https://cdn.example.com/assets/furniture/sofa_042_v3.pvr.ccz?x=1";
    // Ties the URL to the 64 bytes per iteration reported below: a text of another length stops
    // the build.
    static_assert(url.size() == 64);
    const std::string text(url);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashBuilder::Hash(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_HashAsciiText64);

void BM_HashNonAsciiText64(benchmark::State& state)
{
    // 64 characters of which every fourth is outside ASCII (two or three UTF-8 bytes).
    std::string text;
    // Each round adds four characters, so 16 rounds give 64. In bytes that is 8 * 6 + 8 * 5 = 88.
    // The literals are split before "c" because a hex escape would otherwise swallow it as another
    // digit.
    for (int i = 0; i < 16; ++i)
        text += i % 2 ? "ab\xc3\xa9"
                        "c"
                      : "ab\xe2\x82\xac"
                        "c";
    for (auto _ : state)
        benchmark::DoNotOptimize(HashBuilder::Hash(text));
}
BENCHMARK(BM_HashNonAsciiText64);

} // namespace

BENCHMARK_MAIN();
