/*
 * Stresses the asset manager's reference counts and cache from eight worker threads while the main
 * thread keeps stepping the harness. The workers load, look up, release and revive assets over
 * eight URLs, and small cache limits make evictions race with them. Failures seen by the workers
 * are counted in atomics. The final checks run after the threads are joined and the cache is
 * emptied, when each asset made must have been disposed exactly once.
 */
#include "AssetTestSupport.h"

#include "assets/AssetExtensions.h"
#include "assets/AssetStats.h"
#include "platform/tasks/Tasks.h"

#include <random>
#include <thread>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;

namespace
{

// An asset that knows how many test threads hold it, so that freeing it while held
// is caught.
class TrackedAsset final : public ImageLike
{
public:
    explicit TrackedAsset(int32_t size) : ImageLike(size) {}
    // Raised after a worker gains a reference and lowered before it gives that reference up, so a
    // nonzero count in OnDispose means the asset was freed under a worker.
    std::atomic<int> holders{0};
    static inline std::atomic<int> s_freedWhileHeld{0};

protected:
    void OnDispose() override
    {
        if (holders.load() != 0)
            ++s_freedWhileHeld;
        ImageLike::OnDispose();
    }
};

// Suspends once, so a load can finish after the loader has returned. The asset is taken by value
// and so stays alive in the coroutine frame.
Task<std::shared_ptr<Asset>> MakeAfterYield(std::shared_ptr<Asset> asset)
{
    co_await Tasks::Yield();
    co_return asset;
}

class ConcurrencyAssetCache : public AssetManagerFixture
{
};

TEST_F(ConcurrencyAssetCache, LoadsReleasesAndLookupsRaceWithEvictionWithoutLeaksOrDeadAssets)
{
    constexpr int Threads = 8;
    constexpr int Iterations = 4000;
    constexpr int Ids = 8;
    // Cached sizes run from 10 to 30, so even eight of the smallest need 80 and cannot all fit in
    // 60.
    manager->SetCacheSize(60);
    manager->SetMaxCachedAssetSize(40);
    TrackedAsset::s_freedWhileHeld = 0;

    std::mutex madeLock;
    // Keeps the objects readable to the end. A shared_ptr is not a counted reference: Refs() must
    // still reach 0 while this vector holds them.
    std::vector<std::shared_ptr<TrackedAsset>> made;
    std::atomic<int> loads{0};
    LoaderHooks::ImageFromUrl = [&](std::string)
    {
        // Each load gets its own n: 7 gives size 0, 11 gives 50, 12 gives 10, 13 gives 20, and 77
        // gives 0 because the test for 7 comes first.
        int n = ++loads;
        // Sizes 0 (never cached), 10..30 (cached) and 50 (too large to cache).
        int32_t size = n % 7 == 0 ? 0 : n % 11 == 0 ? 50 : 10 + n % 3 * 10;
        auto asset = std::make_shared<TrackedAsset>(size);
        {
            std::lock_guard lock(madeLock);
            made.push_back(asset);
        }
        if (n % 2 == 0)
            return MakeAfterYield(asset);
        return Tasks::FromResult(std::shared_ptr<Asset>(asset));
    };

    std::atomic<int> violations{0};
    std::atomic<int> finished{0};
    auto check = [&](const std::shared_ptr<Asset>& asset)
    {
        // Holding a reference, the asset is alive and is what its entry holds.
        if (!asset || asset->IsDisposed() || asset->Refs() < 1)
        {
            ++violations;
            return;
        }
        auto again = manager->TryGetAsset(asset->Id());
        if (again != asset)
            ++violations;
        // The lookup added a reference of its own, which must go back or the final counts would
        // not reach zero.
        if (again)
            again->Dispose();
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(1234 + t);
                // Never grows past four, because a worker holding more than three always takes the
                // release branch.
                std::vector<std::shared_ptr<TrackedAsset>> held;
                std::shared_ptr<TrackedAsset> released;
                // Takes over the caller's reference. The unchecked cast holds because the loader
                // hook makes only TrackedAsset.
                auto hold = [&](std::shared_ptr<Asset> asset)
                {
                    auto tracked = std::static_pointer_cast<TrackedAsset>(asset);
                    ++tracked->holders;
                    check(tracked);
                    held.push_back(std::move(tracked));
                };
                for (int i = 0; i < Iterations; ++i)
                {
                    std::string url = "https://cdn.example/stress/" + std::to_string(random() % Ids);
                    // Each thread holds a few assets at a time, so ids keep falling back to the cache.
                    switch (held.size() > 3 ? 3 : random() % 7)
                    {
                    case 0:
                    case 1:
                    {
                        auto load = manager->LoadAssetAsync<ImageLike>(url);
                        hold(load.Result());
                        break;
                    }
                    case 2:
                        if (auto found = manager->TryGetAsset<ImageLike>(url))
                            hold(found);
                        break;
                    case 3:
                    case 4:
                    case 5:
                        if (!held.empty())
                        {
                            size_t k = random() % held.size();
                            released = held[k];
                            held.erase(held.begin() + static_cast<ptrdiff_t>(k));
                            // Lowered before Dispose, since another thread may free the asset as
                            // soon as the reference is gone.
                            --released->holders;
                            released->Dispose();
                        }
                        break;
                    case 6:
                        // A pointer kept after its release may only come back while alive.
                        if (released)
                            if (auto back = AssetExtensions::Get(released))
                                hold(back);
                        if (random() % 16 == 0)
                            manager->DisposeCache();
                        break;
                    }
                }
                for (auto& asset : held)
                {
                    --asset->holders;
                    asset->Dispose();
                }
                ++finished;
            });
    }
    // The main thread frees what the workers release.
    while (finished.load() < Threads)
        harness.Step();
    for (auto& thread : threads)
        thread.join();

    // Unheld assets may still sit in the cache, so it is emptied and drained before the counts are
    // read.
    manager->DisposeCache();
    Drain();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(TrackedAsset::s_freedWhileHeld.load(), 0);
    EXPECT_EQ(manager->EstimatedCacheSize(), 0);
    // More assets than ids shows that at least one id was loaded again.
    ASSERT_GT(made.size(), static_cast<size_t>(Ids));
    int notFreedOnce = 0;
    for (auto& asset : made)
    {
        if (asset->Disposals() != 1)
            ++notFreedOnce;
        EXPECT_EQ(asset->Refs(), 0);
    }
    EXPECT_EQ(notFreedOnce, 0);
    EXPECT_EQ(AssetStats::Loading.Value(), 0);
    EXPECT_EQ(AssetStats::WaitForLoad.Value(), 0);
}

} // namespace
