// The download queue and the serialized-object reader: 200 small downloads from a
// loopback HTTP server through the download manager, and reading (and writing) a
// tree of 1,000 serialized objects.

#include "assets/AppFolders.h"
#include "assets/ArchiveBundleWriter.h"
#include "assets/FileManager.h"
#include "assets/FileStream.h"
#include "assets/downloads/DownloadManager.h"
#include "assets/serialization/SerializedObject.h"
#include "assets/serialization/SerializedPropertyAccessor.h"
#include "assets/serialization/SerializedPropertyArrayAccessor.h"
#include "assets/serialization/TypeCache.h"
#include "core/Async.h"
#include "core/MemberTable.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/tasks/Tasks.h"
#include "support/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace Zenvar;

namespace
{

// Keeps the engine loop and the async system running for the length of a scope. They start in this
// order and stop in reverse, waiting for the async unload before the loop shuts down. Console
// output is turned off so that logging does not weigh on the timing.
struct Runtime
{
    Runtime()
    {
        Engine::Debug::SetConsoleOutput(false);
        Engine::EngineLoop::Initialize();
        Async::Load();
    }
    ~Runtime()
    {
        Async::Unload().Wait();
        Engine::EngineLoop::Shutdown();
    }
};

// Binds the file manager to its end before the download manager starts. The pointers are taken by
// value, so both objects live on while the coroutine is suspended.
Task<> BindAsync(AsyncContext ctx, std::shared_ptr<FileManager> files,
                 std::shared_ptr<Downloads::DownloadManager> downloads)
{
    auto first = files->BindAsync(ctx);
    co_await first;
    auto second = downloads->BindAsync(ctx);
    co_await second;
}

// Starts all downloads before awaiting any, so the queue gets the whole batch at once.
Task<> DownloadBatchAsync(Downloads::DownloadManager* downloads, const Testing::LoopbackHttpServer* server, int64_t batch,
                          int count)
{
    std::vector<Task<>> tasks;
    tasks.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        std::string name = "/bench/" + std::to_string(batch) + "/" + std::to_string(i) + ".bin";
        tasks.push_back(downloads->DownloadAsync(server->Url(name), "cache:///cdn" + name, false));
    }
    auto all = Tasks::WhenAll(std::move(tasks));
    co_await all;
}

void BM_TwoHundredSmallDownloadsThroughTheQueue(benchmark::State& state)
{
    // Declared first and so destroyed last, after the server and both managers.
    Runtime runtime;
    auto root =
        std::filesystem::temp_directory_path() / ("zenvar-bench-assets2-" + std::to_string(::getpid()));
    // The framework may call this function several times in one process, and the path is then the
    // same, so each call starts from an empty folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "streaming");
    AppFolders::SetTemporaryCachePath((root / "cache").string());
    AppFolders::SetStreamingAssetsPath((root / "streaming").string());
    {
        // Puts an archive without entries under the builtin name before the file manager is bound.
        // The block closes the stream before anything else can read the file.
        auto stream = FileStream::Create((root / "streaming" / FileManager::BuiltinArchiveName).string());
        Assets::ArchiveBundleWriter writer(*stream, Assets::AssetType::Unknown, 1);
        writer.Dispose();
    }
    // Every GET gets a small body.
    Testing::LoopbackHttpServer server;
    server.SetHandler([](const Testing::LoopbackHttpServer::Request&)
                      { return Testing::LoopbackHttpServer::Reply{200, std::string(512, 'b'), {}, std::nullopt}; });
    auto files = std::make_shared<FileManager>();
    auto downloads = std::make_shared<Downloads::DownloadManager>();
    // Capturing by reference is fine here, as the Join that follows ends the work before the
    // locals go.
    auto bind = Async::RunInThread([&](const AsyncContext& ctx) { return BindAsync(ctx, files, downloads); });
    bind.Join();

    int64_t batch = 0;
    bool failed = false;
    for (auto _ : state)
    {
        ++batch;
        auto* d = downloads.get();
        auto* s = &server;
        // The raw pointers stay valid because the batch is joined within the iteration, while
        // their owners live until the end of the function.
        auto ctx = Async::RunInThread([d, s, batch]() { return DownloadBatchAsync(d, s, batch, 200); });
        ctx.Join();
        auto task = ctx.GetTask();
        // Once set, the flag stays set, so one failed batch spoils the whole run.
        failed = failed || (task.IsValid() && !task.IsCompletedSuccessfully());
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // A second check by count: after 3 iterations the manager must have tracked 600 downloads. The
    // figure is reported as an error if either check fails.
    if (failed || downloads->TrackedDownloads() != batch * 200)
        state.SkipWithError("downloads failed");
    // Unbound in the reverse order of binding. The folder is removed last, when neither the
    // managers nor the configured paths point to it.
    downloads->Unbind();
    files->Unbind();
    AppFolders::SetTemporaryCachePath("");
    AppFolders::SetStreamingAssetsPath("");
    std::filesystem::remove_all(root);
}
// Wall time is the right measure, since the calling thread mostly waits in Join while the work is
// done elsewhere.
BENCHMARK(BM_TwoHundredSmallDownloadsThroughTheQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

enum class Kind : int32_t
{
    Leaf = 0,
    Branch = 1,
};

// One object of the benchmark tree, with a string, a vector, a number, an enum and a list of child
// objects, so that each kind of property is read and written.
class Node final : public Serialization::ISerializable
{
public:
    static const MemberTable<Node>& StaticMembers()
    {
        // The names here are the ones RegisterNode uses, so both lists have to change together.
        // The field NodeKind goes by the name "Kind".
        static const auto s_members = MemberTable<Node>()
                                          .Field("Label", &Node::Label, true)
                                          .Field("Position", &Node::Position, true)
                                          .Field("Weight", &Node::Weight, true)
                                          .Field("Kind", &Node::NodeKind, true)
                                          .Field("Children", &Node::Children, true);
        return s_members;
    }

    std::string Label;
    Engine::Vector3 Position;
    float Weight = 0;
    Kind NodeKind = Kind::Leaf;
    std::vector<std::shared_ptr<Node>> Children;
};

} // namespace

namespace Zenvar
{
// The specialization must stand in namespace Zenvar, where the template is, and before the
// accessor for Kind is used. The unnamed namespace is closed and reopened around it for that
// reason.
template <> struct EnumTraits<Kind>
{
    static constexpr std::array Entries{std::pair{Kind::Leaf, std::string_view("Leaf")},
                                        std::pair{Kind::Branch, std::string_view("Branch")}};
};
} // namespace Zenvar

namespace
{

// Passed to TypeCache as a registrar by TreeJson. Children needs the array accessor, while the
// other properties hold single values.
void RegisterNode(Serialization::TypeRegistry& registry)
{
    using namespace Serialization;
    registry.Register<Node>("Node")
        .Add(std::make_shared<SerializedPropertyAccessor<Node, std::string>>("Label"))
        .Add(std::make_shared<SerializedPropertyAccessor<Node, Engine::Vector3>>("Position"))
        .Add(std::make_shared<SerializedPropertyAccessor<Node, float>>("Weight"))
        .Add(std::make_shared<SerializedPropertyAccessor<Node, Kind>>("Kind"))
        .Add(std::make_shared<SerializedPropertyArrayAccessor<Node, std::shared_ptr<Node>>>("Children"));
}

// 1 + 9 + 90 + 900 = 1,000 objects.
std::shared_ptr<Node> Tree(int depth, int index)
{
    auto node = std::make_shared<Node>();
    // The index counts among siblings only, so labels repeat across branches.
    node->Label = "node " + std::to_string(depth) + "." + std::to_string(index);
    node->Position = {static_cast<float>(index), static_cast<float>(depth), 0.5f};
    node->Weight = 0.25f * static_cast<float>(index);
    node->NodeKind = depth < 3 ? Kind::Branch : Kind::Leaf;
    if (depth < 3)
    {
        // The root has 9 children and the next two levels 10 each, which makes the total exactly
        // 1,000; with 10 at the root it would be 1,111. Depth 3 holds the leaves and ends the
        // recursion.
        int children = depth == 0 ? 9 : 10;
        for (int i = 0; i < children; ++i)
            node->Children.push_back(Tree(depth + 1, i));
    }
    return node;
}

Serialization::SerializedObject::Json TreeJson()
{
    // The registrar is added before the tree is serialized, so that Node's properties are known by
    // then.
    Serialization::TypeCache::AddRegistrar(&RegisterNode);
    return Serialization::SerializedObject(Tree(0, 0)).ToJson();
}

void BM_ReadAThousandObjectSerializedTree(benchmark::State& state)
{
    // Made outside the loop. The reads get a pointer to it, so it has to outlive each of them.
    auto json = TreeJson();
    for (auto _ : state)
    {
        // Through the token form, so that the document is not copied for each read.
        auto read = Serialization::SerializedObject::FromJsonTokenAsync(AsyncContext(), &json, nullptr, true);
        auto object = read.Result();
        benchmark::DoNotOptimize(object);
    }
    // Counts objects, 1,000 for each pass, so the rate is given in objects and not in trees.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadAThousandObjectSerializedTree)->Unit(benchmark::kMillisecond);

void BM_WriteAThousandObjectSerializedTree(benchmark::State& state)
{
    // The result is dropped: the call is made to register Node and to have one write done before
    // timing starts.
    TreeJson();
    // Built once, so the loop times the writing and not the making of the nodes.
    auto tree = Tree(0, 0);
    for (auto _ : state)
    {
        auto json = Serialization::SerializedObject(tree).ToJson();
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WriteAThousandObjectSerializedTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
