// Asset core figures: a cache hit for a loaded id, reading the index of a
// 1,000-entry archive bundle, and decoding a 1 MiB LZMA entry compared with
// liblzma's own decoding of the same stored bytes.

#include "assets/ArchiveBundle.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypeRegistry.h"
#include "assets/FileStream.h"
#include "core/HashBuilder.h"
#include "core/ObjectId.h"
#include "platform/tasks/Tasks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <lzma.h>
#include <random>
#include <unistd.h>

using namespace Zenvar;
using namespace Zenvar::Assets;

namespace
{

// Holds no data of its own, so the cache benchmarks time the manager's work and not that of an
// asset.
class BenchAsset final : public Asset
{
};

// The process id in the folder name keeps two benchmark runs at the same time from writing over
// each other's files.
std::string TempFile(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("zenvar-bench-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A manager bound as the running one, with one loaded asset held by the benchmark.
struct LoadedAsset
{
    std::shared_ptr<AssetManager> manager = std::make_shared<AssetManager>();
    std::shared_ptr<BenchAsset> asset;
    // Serves as the asset's key. The loader passed in the constructor returns a ready object.
    const std::string url = "https://cdn.example/bench/hero.png";

    LoadedAsset()
    {
        // The type is registered before the first load of a BenchAsset.
        AssetTypeRegistry::Register<BenchAsset>(AssetAttribute{AssetType::Image, true});
        manager->BindAsync(AsyncContext()).Result();
        auto made = std::make_shared<BenchAsset>();
        made->SetEstimatedSizeInBytes(1024);
        asset = manager
                    ->LoadAssetAsync<BenchAsset>(url, [made]
                                                 { return Tasks::FromResult<std::shared_ptr<Asset>>(made); })
                    .Result();
    }
    ~LoadedAsset()
    {
        // The held asset is given back while the manager is still bound.
        asset->Dispose();
        manager->Unbind();
    }
};

// Looks the asset up by id without a task. Disposing the hit is part of the timed loop, so the
// figure covers taking an asset and giving it back, while the fixture keeps its own hold
// throughout.
void BM_CacheHitTryGetAsset(benchmark::State& state)
{
    LoadedAsset loaded;
    ObjectId id = loaded.asset->Id();
    for (auto _ : state)
    {
        auto hit = loaded.manager->TryGetAsset(id);
        benchmark::DoNotOptimize(hit.get());
        hit->Dispose();
    }
}
BENCHMARK(BM_CacheHitTryGetAsset);

// The same hit through the asynchronous load, so the difference to the lookup above is the cost of
// the task and of waiting for its result.
void BM_CacheHitLoadById(benchmark::State& state)
{
    LoadedAsset loaded;
    ObjectId id = loaded.asset->Id();
    for (auto _ : state)
    {
        auto hit = loaded.manager->LoadAssetAsync(id).Result();
        benchmark::DoNotOptimize(hit.get());
        hit->Dispose();
    }
}
BENCHMARK(BM_CacheHitLoadById);

// Loads by address and type with no loader given, relying on the asset the fixture has already
// loaded under that address.
void BM_CacheHitTypedUrlLoad(benchmark::State& state)
{
    LoadedAsset loaded;
    for (auto _ : state)
    {
        auto hit = loaded.manager->LoadAssetAsync<BenchAsset>(loaded.url).Result();
        benchmark::DoNotOptimize(hit.get());
        hit->Dispose();
    }
}
BENCHMARK(BM_CacheHitTypedUrlLoad);

const std::string& ThousandEntryArchive()
{
    // Built on the first call and reused by later ones, so both variants of the index benchmark
    // read the same file.
    static const std::string path = []
    {
        std::string file = TempFile("thousand.zvassets");
        auto out = FileStream::Create(file);
        // Declared after the stream, so it is destroyed first, while the stream is still open.
        ArchiveBundleWriter writer(*out, AssetType::World, 1);
        std::vector<uint8_t> data(256, 7);
        for (int i = 0; i < 1000; ++i)
        {
            std::string name = "cdn/item-descriptors/en/" + std::to_string(i) + ".json";
            // The id is derived from the name, which gives each entry its own. The content stays
            // uncompressed, as only the index is of interest here.
            writer.WriteFile(ObjectId(HashBuilder::Hash(name)).ToString(), name, data, AssetType::Json, 1,
                             false);
        }
        return file;
    }();
    return path;
}

void BM_ReadIndexOf1000EntryBundle(benchmark::State& state)
{
    // Fetched before the loop, so writing the archive is not timed.
    const std::string& path = ThousandEntryArchive();
    bool names = state.range(0) != 0;
    for (auto _ : state)
    {
        auto bundle = ArchiveBundle::Open(path, names);
        benchmark::DoNotOptimize(bundle.get());
    }
    state.SetLabel(names ? "with names" : "names skipped");
}
// Argument 1 reads the entry names as well, argument 0 skips them.
BENCHMARK(BM_ReadIndexOf1000EntryBundle)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// 1 MiB of text-like content (JSON of records), which compresses as content does.
std::vector<uint8_t> MegabyteOfContent()
{
    // The fixed seed gives the same content on every run of a build, so the figures can be
    // compared.
    std::mt19937 random(42);
    std::string text;
    while (text.size() < (1u << 20))
        text += "{\"id\":\"" + std::to_string(random()) + "\",\"name\":\"item " +
                std::to_string(random() % 5000) + "\",\"price\":" + std::to_string(random() % 1000) + "},\n";
    // The loop stops after the record that crosses the limit; this cuts the text to exactly
    // 1,048,576 bytes. The last record may be cut short, which is harmless as the text is never
    // parsed.
    text.resize(1u << 20);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Holds the same data three ways: the plain content, the bundle entry that reads it through the
// archive code, and the stored bytes for liblzma alone.
struct CompressedEntry
{
    std::vector<uint8_t> content = MegabyteOfContent();
    std::shared_ptr<IBundleEntry> entry;
    std::vector<uint8_t> stored;

    CompressedEntry()
    {
        std::string file = TempFile("lzma.zvassets");
        {
            // The inner block ends the writer and then the stream, so the file is complete before
            // it is opened below.
            auto out = FileStream::Create(file);
            ArchiveBundleWriter writer(*out, AssetType::Unknown, 0);
            writer.WriteFile("0123456789abcdef01234567", "big.json", content, AssetType::Json, 1, true);
        }
        auto bundle = ArchiveBundle::Open(file, true);
        entry = bundle->Entries().front();
        auto archive = std::dynamic_pointer_cast<ArchiveBundleEntry>(entry);
        // The chunk header gives the size of the stored bytes, including the five property bytes
        // that DecodeWithLiblzma reads first.
        uint32_t compressedSize = archive->ChunkHeader().compressedSize;
        auto in = FileStream::OpenRead(file);
        in->SetPosition(static_cast<int64_t>(archive->AssetOffset()));
        stored.resize(compressedSize);
        in->Read(stored);
    }

    // liblzma's raw decoder over the stored bytes in memory, into a ready buffer.
    void DecodeWithLiblzma(std::vector<uint8_t>& output) const
    {
        lzma_filter props{LZMA_FILTER_LZMA1, nullptr};
        // The first five bytes hold the LZMA properties. With no allocator given, liblzma
        // allocates the options with malloc, hence the std::free at the end.
        if (lzma_properties_decode(&props, nullptr, stored.data(), 5) != LZMA_OK)
            std::abort();
        auto* options = static_cast<lzma_options_lzma*>(props.options);
        // An end marker is allowed but not required, because the size set on the next line also
        // tells the decoder where the data ends.
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(*options, output.size());
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&s, filters) != LZMA_OK)
            std::abort();
        // Skips the property bytes decoded above: of 1,000 stored bytes, 995 would go to the
        // decoder.
        s.next_in = stored.data() + 5;
        s.avail_in = stored.size() - 5;
        s.next_out = output.data();
        s.avail_out = output.size();
        // All input and all output space are there at once, so a single call has to reach the end
        // of the stream. Any other result means the data or the size does not fit.
        if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END)
            std::abort();
        // Frees the decoder's own memory; the options are a separate allocation.
        lzma_end(&s);
        std::free(options);
    }
};

// Built on first use and shared by both decoding benchmarks, so the content is compressed once and
// outside the timed loops.
CompressedEntry& Entry()
{
    static CompressedEntry entry;
    return entry;
}

void BM_LiblzmaDecode1MiB(benchmark::State& state)
{
    auto& e = Entry();
    // Allocated once, so the loop times decoding without the cost of a new buffer.
    std::vector<uint8_t> output(e.content.size());
    for (auto _ : state)
    {
        e.DecodeWithLiblzma(output);
        benchmark::DoNotOptimize(output.data());
    }
    // Counts the decoded bytes, not the stored ones, as the archive benchmark does, so the two
    // rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
    state.counters["stored_bytes"] = static_cast<double>(e.stored.size());
}
BENCHMARK(BM_LiblzmaDecode1MiB)->Unit(benchmark::kMillisecond);

void BM_ArchiveLzmaEntry1MiB(benchmark::State& state)
{
    auto& e = Entry();
    // The baseline of the same data, timed here so that the ratio is reported with the figure.
    std::vector<uint8_t> output(e.content.size());
    constexpr int BaselineRuns = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < BaselineRuns; ++i)
        e.DecodeWithLiblzma(output);
    // Mean seconds for one decode, over 20 runs.
    double baseline =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / BaselineRuns;

    double total = 0;
    for (auto _ : state)
    {
        // Timed by hand as well, because the ratio below needs the total inside this function.
        auto t0 = std::chrono::steady_clock::now();
        auto stream = e.entry->OpenRead();
        benchmark::DoNotOptimize(stream.get());
        stream->Dispose();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * e.content.size()));
    // Mean time of an entry read divided by the baseline: 0.5 s over 100 iterations is 5 ms, and
    // against a baseline of 4 ms that gives 1.25.
    state.counters["ratio_to_liblzma"] = total / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_ArchiveLzmaEntry1MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
