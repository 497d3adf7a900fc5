/*
 * Tests how an asset manager loads, shares, caches and frees assets, including assets from bundles
 * and their script access. Most tests install a hook in LoaderHooks that stands in for a class's
 * loader, start a load through the fixture's manager, and then advance the harness until the task
 * completes. The hooks return tasks that are ready, failed or held open, which lets a test place a
 * second caller or a cancellation at an exact point. Results are judged by reference counts,
 * disposal counts, entry states and the estimated cache size. Freeing may be deferred to the main
 * thread, so tests call Drain before they count disposals.
 */
#include "AssetTestSupport.h"

#include "assets/AssetExtensions.h"
#include "assets/AssetLoadException.h"
#include "assets/AssetNotAvailableException.h"
#include "assets/AssetNotFoundException.h"
#include "assets/AssetStats.h"
#include "assets/IBundleEntryExtensions.h"
#include "assets/KeyNotFoundException.h"
#include "assets/ScriptRuntimeException.h"
#include "assets/SerializableAssetReference.h"
#include "core/CoreExceptions.h"
#include "platform/tasks/Tasks.h"

#include <thread>

using namespace Zenvar;
using namespace Zenvar::Assets;
using namespace Zenvar::Assets::Testing;

namespace
{

using AssetTask = Task<std::shared_ptr<Asset>>;

// Gives the load a task that is complete from the start, so a hook built on it adds no waiting of
// its own.
AssetTask Ready(std::shared_ptr<Asset> asset)
{
    return Tasks::FromResult(std::move(asset));
}

// Puts the error into the returned task instead of throwing it from the hook, so the manager meets
// it where it awaits the loader. The template keeps the concrete type E, which the catch clauses
// of the tests depend on.
template <class E> AssetTask Fail(E error)
{
    TaskCompletionSource<std::shared_ptr<Asset>> failed;
    failed.TrySetException(std::make_exception_ptr(std::move(error)));
    return failed.GetTask();
}

// Never ends by itself; a cancellation of the context fails it.
AssetTask HangUntilCancelled(AsyncContext ctx)
{
    // The wait belongs to the context passed in, so cancelling that context throws at the co_await
    // and the null result below is not reached.
    auto wait = ctx.Delay(600'000);
    co_await wait;
    co_return nullptr;
}

// The message of the failure of type E that the task ended with.
template <class E, class T> std::string FailureOf(const Task<T>& task)
{
    // This is an EXPECT because the ASSERT macros need a function that returns void. An empty
    // string stands for a missing or wrong failure, which is also recorded in the test. Callers
    // that care just about the type can therefore ignore the return value.
    EXPECT_TRUE(task.IsCompleted());
    try
    {
        // Result rethrows the stored exception. E is caught ahead of std::exception, so an
        // expected failure, or one derived from it, does not reach the general handler.
        task.Result();
    }
    catch (const E& e)
    {
        return e.what();
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "unexpected failure " << ExceptionTypeName(e) << ": " << e.what();
        return {};
    }
    ADD_FAILURE() << "the task did not fail";
    return {};
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AssetManagerTest : public AssetManagerFixture
{
};

const std::string Url = "https://cdn.example/a.png";

// --- Loading and sharing ----------------------------------------------------------

TEST_F(AssetManagerTest, ConcurrentLoadsOfOneUrlRunTheLoaderOnceAndShareTheAsset)
{
    int calls = 0;
    // The gate keeps the loader unfinished, so the second call arrives while the first load is
    // still running.
    TaskCompletionSource<std::shared_ptr<Asset>> gate;
    LoaderHooks::ImageFromUrl = [&](std::string)
    {
        ++calls;
        return gate.GetTask();
    };
    auto first = manager->LoadAssetAsync<ImageLike>(Url);
    auto second = manager->LoadAssetAsync<ImageLike>(Url);
    // No step of the harness has run yet, so LoadAssetAsync reaches the loader within the call
    // itself. Both callers count as loading, but the one that did not run the loader is the one
    // counted as waiting.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AssetStats::Loading.Value(), 2);
    EXPECT_EQ(AssetStats::WaitForLoad.Value(), 1);

    gate.TrySetResult(std::make_shared<ImageLike>(10));
    // Completing the gate does not promise that both callers have resumed, so the harness steps
    // until both tasks are done.
    ASSERT_TRUE(harness.StepUntil([&] { return first.IsCompleted() && second.IsCompleted(); }));
    ASSERT_EQ(first.Result(), second.Result());
    // Each caller owns one reference to the shared asset, and each has to give its own back.
    EXPECT_EQ(first.Result()->Refs(), 2);
    EXPECT_EQ(first.Result()->Id(), AssetManager::GetObjectId(AssetType::Image, Url));
    EXPECT_EQ(AssetStats::Loading.Value(), 0);
    EXPECT_EQ(AssetStats::WaitForLoad.Value(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AssetManagerTest, TheSameUrlAsTwoClassesGivesTwoIdsAndTwoEntries)
{
    // Both hooks ignore the URL they get, so a difference between the ids can come just from the
    // class that was asked for.
    LoaderHooks::ImageFromUrl = [](std::string) { return Ready(std::make_shared<ImageLike>(1)); };
    LoaderHooks::MeshFromUrl = [](std::string) { return Ready(std::make_shared<MeshLike>(1)); };
    auto image = Run([&] { return manager->LoadAssetAsync<ImageLike>(Url); }).Result();
    auto mesh = Run([&] { return manager->LoadAssetAsync<MeshLike>(Url); }).Result();
    EXPECT_NE(image->Id(), mesh->Id());
    // The asset type (plus 2) leads the id, then the URL's hash.
    EXPECT_EQ(image->Id().ToString().substr(0, 8), "00000006");
    EXPECT_EQ(mesh->Id().ToString().substr(0, 8), "00000008");
    // From the ninth digit on the ids agree, because both hash the same URL. The leading 6 and 8
    // correspond to type values 4 and 6 once the added 2 is taken off.
    EXPECT_EQ(image->Id().ToString().substr(8), mesh->Id().ToString().substr(8));
    EXPECT_EQ(image->Refs(), 1);
    EXPECT_EQ(mesh->Refs(), 1);
}

TEST_F(AssetManagerTest, ALoadedAssetIsReturnedWithoutLoadingAgain)
{
    int calls = 0;
    LoaderHooks::ImageFromUrl = [&](std::string)
    {
        ++calls;
        return Ready(std::make_shared<ImageLike>(1));
    };
    auto a = Run([&] { return manager->LoadAssetAsync<ImageLike>(Url); }).Result();
    auto b = Run([&] { return manager->LoadAssetAsync<ImageLike>(Url); }).Result();
    EXPECT_EQ(a, b);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->Refs(), 2);
    // TryGetAsset takes a reference as well, which raises the count from the 2 of the two loads to
    // 3.
    auto c = manager->TryGetAsset<ImageLike>(Url);
    EXPECT_EQ(c, a);
    EXPECT_EQ(a->Refs(), 3);
}

TEST_F(AssetManagerTest, ACallersDelegateLoadsUnderTheClassesUrlId)
{
    // No URL hook is set here; the asset comes from the delegate alone, while the id is still
    // computed from the class and the URL.
    auto made = std::make_shared<ImageLike>(1);
    auto asset =
        Run([&] { return manager->LoadAssetAsync<ImageLike>(Url, [made] { return Ready(made); }); }).Result();
    EXPECT_EQ(asset, made);
    EXPECT_EQ(asset->Id(), AssetManager::GetObjectId(AssetType::Image, Url));
}

TEST_F(AssetManagerTest, AClassThatDoesNotAllowCachingGetsAPrivateEntryPerLoad)
{
    int calls = 0;
    LoaderHooks::PrivateFromUrl = [&](std::string)
    {
        ++calls;
        return Ready(std::make_shared<PrivateLike>(5));
    };
    auto a = Run([&] { return manager->LoadAssetAsync<PrivateLike>(Url); }).Result();
    auto b = Run([&] { return manager->LoadAssetAsync<PrivateLike>(Url); }).Result();
    EXPECT_NE(a, b);
    EXPECT_EQ(calls, 2);
    // The private entries are not found under the URL, although both assets are still alive and
    // referenced at this point.
    EXPECT_EQ(manager->TryGetAsset<PrivateLike>(Url), nullptr);
    EXPECT_EQ(a->Refs(), 1);
    // Each load made an entry with a count of its own, so each asset has to be released
    // separately.
    a->Dispose();
    b->Dispose();
}

TEST_F(AssetManagerTest, AUrlLoadOfAClassWithoutUrlLoaderFailsAndLeavesTheEntryFree)
{
    auto failed = Run([&] { return manager->LoadAssetAsync<NoLoaderLike>(Url); });
    // FailureOf returns an empty string for a missing failure or another type, so a message with
    // any text shows that the expected type was thrown.
    EXPECT_FALSE(FailureOf<NullReferenceException>(failed).empty());
    // Nothing holds the entry: a load with a delegate claims it.
    auto made = std::make_shared<NoLoaderLike>(1);
    auto loaded =
        Run([&] { return manager->LoadAssetAsync<NoLoaderLike>(Url, [made] { return Ready(made); }); })
            .Result();
    EXPECT_EQ(loaded, made);
    EXPECT_EQ(loaded->Refs(), 1);
}

TEST_F(AssetManagerTest, ADelegateResultOfAnotherClassIsAnInvalidCastAndItsReferenceIsGivenBack)
{
    // Size 0 keeps the mesh out of the cache. Giving back the reference therefore frees it, and
    // the disposal count can show that the reference was returned.
    auto other = std::make_shared<MeshLike>(0);
    auto failed =
        Run([&] { return manager->LoadAssetAsync<ImageLike>(Url, [other] { return Ready(other); }); });
    EXPECT_EQ(FailureOf<InvalidCastException>(failed),
              "Unable to cast object of type 'MeshLike' to type 'ImageLike'.");
    EXPECT_EQ(other->Refs(), 0);
    Drain();
    EXPECT_EQ(other->Disposals(), 1);
}

// --- Failures, retries, cancellation ------------------------------------------

TEST_F(AssetManagerTest, AFailedLoadGoesToItsCallerAndAWaiterTakesOverTheLoad)
{
    int calls = 0;
    TaskCompletionSource<std::shared_ptr<Asset>> gate;
    LoaderHooks::ImageFromUrl = [&](std::string)
    {
        ++calls;
        // The first call gets the gate, and the call made by the waiter after the failure gets a
        // ready image. A third call would show up in the count below.
        return calls == 1 ? gate.GetTask() : Ready(std::make_shared<ImageLike>(1));
    };
    auto first = manager->LoadAssetAsync<ImageLike>(Url);
    auto second = manager->LoadAssetAsync<ImageLike>(Url);
    // The failure comes after both callers are in place. It ends the first caller's load, while
    // the second one runs the loader again instead of receiving the same error.
    gate.TrySetException(std::make_exception_ptr(InvalidOperationException("broken file")));
    ASSERT_TRUE(harness.StepUntil([&] { return first.IsCompleted() && second.IsCompleted(); }));
    EXPECT_EQ(FailureOf<InvalidOperationException>(first), "broken file");
    auto asset = second.Result();
    EXPECT_EQ(calls, 2);
    // The failed caller holds nothing, so the one reference belongs to the second.
    EXPECT_EQ(asset->Refs(), 1);
}

TEST_F(AssetManagerTest, ACancelledLoaderHandsTheLoadToTheWaitingCaller)
{
    int calls = 0;
    LoaderHooks::ImageFromUrl = [&](std::string)
    {
        ++calls;
        // The hook runs in the context of the caller that is loading, so cancelling that caller's
        // context also ends the hanging loader.
        return calls == 1 ? HangUntilCancelled(AsyncContext::Current())
                          : Ready(std::make_shared<ImageLike>(1));
    };
    // Start fills in the task later, so it needs a holder that both sides share; the task is not
    // valid until the started function has run.
    auto first = std::make_shared<Task<std::shared_ptr<ImageLike>>>();
    auto second = std::make_shared<Task<std::shared_ptr<ImageLike>>>();
    auto loader = Start([&] { return manager->LoadAssetAsync<ImageLike>(Url); }, first);
    // This step lets the first caller claim the load before the second one starts. Without it the
    // order of the two would not be settled.
    harness.Step();
    Start([&] { return manager->LoadAssetAsync<ImageLike>(Url); }, second);
    harness.Step();
    ASSERT_TRUE(first->IsValid() && second->IsValid());
    EXPECT_FALSE(second->IsCompleted());
    EXPECT_EQ(AssetStats::WaitForLoad.Value(), 1);

    // Just the first caller's context is cancelled. The waiter has its own, so it stays alive and
    // takes over with a second loader call.
    loader.Cancel();
    ASSERT_TRUE(harness.StepUntil([&] { return first->IsCompleted() && second->IsCompleted(); }));
    FailureOf<AsyncCancelException>(*first);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(second->Result()->Refs(), 1);
}

TEST_F(AssetManagerTest, AnAssetNotAvailableYetIsRetriedAfterOneTwoAndFourSeconds)
{
    std::vector<std::chrono::nanoseconds> attempts;
    LoaderHooks::ImageFromUrl = [&](std::string url)
    {
        attempts.push_back(Clock::Now());
        // Attempts one to three fail and the fourth succeeds, which leaves three gaps to measure.
        if (attempts.size() <= 3)
            return Fail(AssetNotAvailableException(url));
        return Ready(std::make_shared<ImageLike>(1));
    };
    auto load = std::make_shared<Task<std::shared_ptr<ImageLike>>>();
    Start([&] { return manager->LoadAssetAsync<ImageLike>(Url); }, load);
    // The three waits add up to 7 seconds. The loop allows 200 steps of 50 ms, which is 10
    // seconds, so a load that does not finish fails the assertion below instead of hanging the
    // test.
    for (int i = 0; i < 200 && !(load->IsValid() && load->IsCompleted()); ++i)
        harness.Step(1, 50);
    ASSERT_TRUE(load->IsCompleted());
    EXPECT_EQ(load->Result()->Refs(), 1);
    ASSERT_EQ(attempts.size(), 4u);
    for (int i = 1; i < 4; ++i)
    {
        auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(attempts[i] - attempts[i - 1]).count();
        // Gives 1000, 2000 and 4000 ms for i = 1, 2 and 3. Time moves in steps of 50 ms, so a
        // retry can come a little late but not early; the margin of 100 ms covers two steps.
        int expected = 1000 << (i - 1);
        EXPECT_GE(waited, expected);
        EXPECT_LT(waited, expected + 100);
    }
    std::vector<std::string> warnings;
    // Other log types are skipped, so unrelated output does not upset the count of warnings.
    for (auto& [type, line] : harness.Log().Lines())
        if (type == Engine::LogType::Warning)
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(warnings[i], "Asset not available.  Retrying in " + std::to_string(1 << i) +
                                   " seconds\nAssetNotAvailableException: Asset not available: url='" + Url +
                                   "'");
}

TEST_F(AssetManagerTest, RetryDelaysDoubleUpToSixteenSecondsAndCancellationEndsThem)
{
    std::vector<std::string> warnings;
    LoaderHooks::ImageFromUrl = [&](std::string)
    { return Fail(AssetNotAvailableException(ObjectId(uint64_t{7}))); };
    auto load = std::make_shared<Task<std::shared_ptr<ImageLike>>>();
    auto ctx = Start([&] { return manager->LoadAssetAsync<ImageLike>(Url); }, load);
    // 280 steps of 250 ms make 70 seconds.
    for (int i = 0; i < 70 * 4; ++i)
        harness.Step(1, 250);
    // Keeps the first line of each warning; the text after the line break describes the exception
    // and is not under test here.
    for (auto& [type, line] : harness.Log().Lines())
        if (type == Engine::LogType::Warning)
            warnings.push_back(line.substr(0, line.find('\n')));
    // 1 + 2 + 4 + 8 + 16 + 16 + 16 seconds fit into 70.
    std::vector<std::string> expected;
    // There are eight entries although seven waits fit. Those seven end after 63 seconds, when the
    // eighth warning is logged, and its wait of 16 seconds would last until second 79.
    for (int delay : {1, 2, 4, 8, 16, 16, 16, 16})
        expected.push_back("Asset not available.  Retrying in " + std::to_string(delay) + " seconds");
    EXPECT_EQ(warnings, expected);
    EXPECT_FALSE(load->IsCompleted());
    // The load is in the middle of a wait, so this shows that a cancellation cuts the delay short
    // and is not taken as a reason to retry.
    ctx.Cancel();
    ASSERT_TRUE(harness.StepUntil([&] { return load->IsCompleted(); }));
    FailureOf<AsyncCancelException>(*load);
}

// --- Cache ---------------------------------------------------------------------------

struct SizeCase
{
    // The estimated size that the image reports, to be compared with the limit of 100 that the
    // test sets.
    int32_t size;
    // Whether the last release should keep the asset in the cache instead of freeing it.
    bool cached;
};

class CacheAdmission : public AssetManagerFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(CacheAdmission, TheLastReleaseCachesOrFreesByEstimatedSize)
{
    manager->SetMaxCachedAssetSize(100);
    LoaderHooks::ImageFromUrl = [](std::string)
    { return Ready(std::make_shared<ImageLike>(GetParam().size)); };
    // This pointer keeps the C++ object in memory after the last reference is given back. The
    // manager's reference count is separate from the shared_ptr count, so the object can still be
    // examined once it has been disposed.
    auto asset = std::static_pointer_cast<ImageLike>(
        Run([&] { return manager->LoadAssetAsync<ImageLike>(Url); }).Result());
    asset->Dispose();
    // Freeing happens on the main thread's queue, so the disposal count is not reliable until the
    // queue has been drained.
    Drain();
    if (GetParam().cached)
    {
        EXPECT_EQ(manager->EstimatedCacheSize(), GetParam().size);
        EXPECT_EQ(asset->Disposals(), 0);
        EXPECT_FALSE(asset->IsDisposed());
        EXPECT_EQ(asset->Entry()->State(), CachedAssetState::Cached);
    }
    else
    {
        EXPECT_EQ(manager->EstimatedCacheSize(), 0);
        EXPECT_EQ(asset->Disposals(), 1);
        EXPECT_TRUE(asset->DisposedOnMainThread());
        EXPECT_TRUE(asset->IsDisposed());
        EXPECT_EQ(asset->Entry()->State(), CachedAssetState::None);
        EXPECT_EQ(asset->EstimatedSizeInBytes(), 0);
    }
}

// The cases sit on both edges of the rule: a size is cached when it is above 0 and at most the
// limit. So 1 and 100 are kept, while 0 and 101 are freed.
INSTANTIATE_TEST_SUITE_P(Sizes, CacheAdmission,
                         ::testing::Values(SizeCase{0, false}, SizeCase{101, false}, SizeCase{100, true},
                                           SizeCase{1, true}));

class AssetCacheTest : public AssetManagerFixture
{
protected:
    // Loads an image of that size under its own URL.
    std::shared_ptr<ImageLike> Load(const std::string& name, int32_t size)
    {
        // The size is captured by value because the hook stays installed after Load has returned.
        // If the name is already loaded the hook does not run, and the existing asset keeps its
        // old size.
        LoaderHooks::ImageFromUrl = [size](std::string) { return Ready(std::make_shared<ImageLike>(size)); };
        return std::static_pointer_cast<ImageLike>(
            Run([&] { return manager->LoadAssetAsync<ImageLike>("https://cdn.example/" + name); }).Result());
    }
};

TEST_F(AssetCacheTest, CachingEvictsTheOldestUntilTheNewAssetFits)
{
    manager->SetCacheSize(100);
    manager->SetMaxCachedAssetSize(100);
    auto a = Load("a", 40);
    auto b = Load("b", 40);
    // The order of release sets the age in the cache, so a becomes the oldest.
    a->Dispose();
    b->Dispose();
    EXPECT_EQ(manager->EstimatedCacheSize(), 80);

    auto c = Load("c", 30);
    // Caching c would bring the total to 80 + 30 = 110, above 100. Evicting a leaves 40, and c
    // then fits with a total of 70, so b stays.
    c->Dispose();
    Drain();
    EXPECT_EQ(a->Disposals(), 1);
    EXPECT_EQ(b->Disposals(), 0);
    EXPECT_EQ(manager->EstimatedCacheSize(), 70);
    // Evicted entries stay registered and load again.
    EXPECT_EQ(a->Entry()->State(), CachedAssetState::None);
    // The load builds a new object, but the entry is the one the evicted asset had.
    auto again = Load("a", 40);
    EXPECT_NE(again, a);
    EXPECT_EQ(again->Entry(), a->Entry());
}

TEST_F(AssetCacheTest, AnAssetLargerThanTheCacheEmptiesItAndIsStillCached)
{
    // The limit for a single asset is above the size of the whole cache, so an asset of 80 is
    // admitted although the cache is meant to hold 50.
    manager->SetCacheSize(50);
    manager->SetMaxCachedAssetSize(100);
    auto a = Load("a", 20);
    auto b = Load("b", 20);
    auto big = Load("big", 80);
    a->Dispose();
    b->Dispose();
    // Both older assets are evicted and 80 still exceeds 50. With nothing left to evict the asset
    // is added anyway, so the cache size can be exceeded by a single large asset.
    big->Dispose();
    Drain();
    EXPECT_EQ(a->Disposals(), 1);
    EXPECT_EQ(b->Disposals(), 1);
    EXPECT_EQ(big->Disposals(), 0);
    EXPECT_EQ(manager->EstimatedCacheSize(), 80);
}

TEST_F(AssetCacheTest, ATakenCachedAssetLeavesTheCacheAndReturnsAtTheYoungEnd)
{
    manager->SetCacheSize(100);
    manager->SetMaxCachedAssetSize(100);
    auto a = Load("a", 40);
    auto b = Load("b", 40);
    a->Dispose();
    b->Dispose();

    // Taking the asset by id gives it a reference again and removes its 40 from the cache total,
    // so it cannot be evicted while in use.
    auto taken = manager->TryGetAsset(a->Id());
    ASSERT_EQ(taken, a);
    EXPECT_EQ(a->Entry()->State(), CachedAssetState::Loaded);
    EXPECT_EQ(manager->EstimatedCacheSize(), 40);
    taken->Dispose();
    EXPECT_EQ(manager->EstimatedCacheSize(), 80);

    // b is now the oldest.
    auto c = Load("c", 30);
    // 80 + 30 is too much for 100, so one asset of 40 has to go. It is b, because a went back into
    // the cache after it.
    c->Dispose();
    Drain();
    EXPECT_EQ(b->Disposals(), 1);
    EXPECT_EQ(a->Disposals(), 0);
}

TEST_F(AssetCacheTest, GivingBackAReferenceThatIsNotHeldChangesNothing)
{
    auto a = Load("a", 10);
    a->Dispose();
    EXPECT_EQ(manager->EstimatedCacheSize(), 10);
    // The count is already 0. These calls must neither push it below zero nor add the size of 10
    // to the cache a second time.
    a->Dispose();
    a->Dispose();
    Drain();
    EXPECT_EQ(manager->EstimatedCacheSize(), 10);
    EXPECT_EQ(a->Disposals(), 0);
    EXPECT_EQ(a->Entry()->Refs(), 0);
    EXPECT_EQ(a->Entry()->State(), CachedAssetState::Cached);
}

TEST_F(AssetCacheTest, AFreedAssetIsDeadForItsOldHolders)
{
    auto a = Load("a", 10);
    a->Dispose();
    // Empties the cache at once, so the asset is freed although it was small enough to be kept.
    manager->DisposeCache();
    Drain();
    EXPECT_EQ(a->Disposals(), 1);
    EXPECT_TRUE(a->IsDisposed());
    // The old pointer is still valid C++, but the asset behind it is gone, so Get returns null
    // instead of adding a reference.
    EXPECT_EQ(AssetExtensions::Get(a), nullptr);
    EXPECT_EQ(manager->TryGetAsset(a->Id()), nullptr);

    // A new incarnation under the same entry is not touched by the old object.
    auto b = Load("a", 10);
    ASSERT_NE(b, a);
    // Both objects share one entry. If these calls reached its count, b would go from 1 to 2 and
    // then down to 0, and would be released while still in use.
    a->AddRef();
    a->Dispose();
    a->Dispose();
    EXPECT_EQ(b->Refs(), 1);
    EXPECT_EQ(a->Refs(), 0);
    EXPECT_FALSE(b->IsDisposed());
}

TEST_F(AssetCacheTest, GetAddsAReferenceToALiveAsset)
{
    auto a = Load("a", 10);
    auto same = AssetExtensions::Get(a);
    EXPECT_EQ(same, a);
    EXPECT_EQ(a->Refs(), 2);
    // A null pointer is accepted and comes back as null.
    std::shared_ptr<ImageLike> none;
    EXPECT_EQ(AssetExtensions::Get(none), nullptr);
}

TEST_F(AssetCacheTest, AReleaseOffTheMainThreadFreesTheAssetOnTheMainThread)
{
    // With a limit of 1 the image of size 10 cannot be cached, so its release has to free it.
    manager->SetMaxCachedAssetSize(1);
    auto a = Load("a", 10);
    // The thread has ended before the next line, so the count of 0 shows that the release itself
    // did not dispose the asset. That is left to the main thread, which does it in Drain.
    std::thread([a] { a->Dispose(); }).join();
    EXPECT_EQ(a->Disposals(), 0);
    Drain();
    EXPECT_EQ(a->Disposals(), 1);
    EXPECT_TRUE(a->DisposedOnMainThread());
}

TEST_F(AssetCacheTest, UnloadingTheModuleEmptiesTheCache)
{
    auto a = Load("a", 10);
    a->Dispose();
    // The asset sits unreferenced in the cache at this point, so the disposal counted below comes
    // from unbinding and not from the release.
    manager->Unbind();
    Drain();
    EXPECT_EQ(a->Disposals(), 1);
    EXPECT_EQ(AssetManager::Instance(), nullptr);
    manager.reset();
}

TEST_F(AssetCacheTest, AnAssetAddedFromElsewhereReadsAsDisposedUntilReferenced)
{
    auto made = std::make_shared<ImageLike>(10);
    // AddAsset registers the asset but takes no reference for the caller. With a count of 0 it
    // reads as disposed, although it can still be found.
    EXPECT_EQ(manager->AddAsset(made, Url), made);
    EXPECT_EQ(made->Refs(), 0);
    EXPECT_TRUE(made->IsDisposed());
    auto found = manager->TryGetAsset<ImageLike>(Url);
    EXPECT_EQ(found, made);
    EXPECT_EQ(made->Refs(), 1);
    EXPECT_FALSE(made->IsDisposed());
    // GetAssets lists assets without adding references, unlike TryGetAsset, so its callers have
    // nothing to give back.
    EXPECT_EQ(manager->GetAssets<ImageLike>(), std::vector<std::shared_ptr<ImageLike>>{made});
    EXPECT_EQ(made->Refs(), 1);
}

// --- Bundles and entries ---------------------------------------------------------

class BundleEntryLoads : public AssetManagerFixture
{
protected:
    // The base set-up runs first because the next lines use the manager. This bundle is added
    // before any that a test adds, which puts it first in the lookup order.
    void SetUp() override
    {
        AssetManagerFixture::SetUp();
        bundle = MemoryBundle::Make();
        manager->AddBundle(bundle);
    }
    std::shared_ptr<MemoryBundle> bundle;
    ObjectId imageId = ObjectId::Parse("5f1c00000000000000000001");
    ObjectId meshId = ObjectId::Parse("5f1c00000000000000000002");
};

TEST_F(BundleEntryLoads, AnEntryLoadsThroughItsClassAndCarriesTheEntry)
{
    auto entry = bundle->Add(imageId, AssetType::Image, "hero");
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>)
    { return Ready(std::make_shared<ImageLike>(1)); };
    // The conversion to the interface pointer selects the overload for entries; LoadAssetAsync
    // also accepts ids and URLs.
    auto asset = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); }).Result();
    EXPECT_NE(std::dynamic_pointer_cast<ImageLike>(asset), nullptr);
    EXPECT_EQ(asset->Id(), imageId);
    EXPECT_EQ(asset->BundleEntry(), entry);
    EXPECT_EQ(asset->Name(), "hero");
    // By id: found in the registry, with a reference added.
    auto byId = Run([&] { return manager->LoadAssetAsync<ImageLike>(imageId); }).Result();
    EXPECT_EQ(byId, asset);
    EXPECT_EQ(asset->Refs(), 2);
}

TEST_F(BundleEntryLoads, AnIdIsLookedUpInTheOpenBundlesInOrder)
{
    auto later = MemoryBundle::Make();
    later->Add(imageId, AssetType::Image, "from later");
    manager->AddBundle(later);
    // The entry of the first bundle is added last, so the result shows that the order of the
    // bundles decides and not the order in which entries were added.
    bundle->Add(imageId, AssetType::Image, "from first");
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>)
    { return Ready(std::make_shared<ImageLike>(1)); };
    auto asset = Run([&] { return manager->LoadAssetAsync(imageId); }).Result();
    EXPECT_EQ(asset->Name(), "from first");
}

TEST_F(BundleEntryLoads, UnknownAndEmptyIdsAreNotFound)
{
    // An empty id fails like an unknown one and is written as 24 zeros. The type is given as Asset
    // because the load names no class.
    auto empty = Run([&] { return manager->LoadAssetAsync(ObjectId()); });
    EXPECT_EQ(FailureOf<AssetNotFoundException>(empty),
              "Asset not found: type='Asset' id='000000000000000000000000'");
    auto unknown = Run([&] { return manager->LoadAssetAsync(imageId); });
    EXPECT_EQ(FailureOf<AssetNotFoundException>(unknown),
              "Asset not found: type='Asset' id='5f1c00000000000000000001'");
}

TEST_F(BundleEntryLoads, FailuresAreWrappedWithTheEntrysTypeAndIdButCancellationPassesUnchanged)
{
    auto entry = bundle->Add(imageId, AssetType::Image, "hero");
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>)
    { return Fail(InvalidOperationException("bad")); };
    auto failed = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); });
    EXPECT_EQ(FailureOf<AssetLoadException>(failed),
              "failed to load asset '5f1c00000000000000000001' of type 'Image'");
    // FailureOf returns just the message, so the result is read again to reach the inner
    // exception.
    try
    {
        failed.Result();
    }
    catch (const AssetLoadException& e)
    {
        ASSERT_TRUE(e.InnerException());
        EXPECT_EQ(DescribeException(e.InnerException()), "InvalidOperationException: bad");
    }
    // The failed load leaves no asset behind under the id.
    EXPECT_EQ(manager->TryGetAsset(imageId), nullptr);

    // A cancellation wrapped in an AssetLoadException would be reported by FailureOf as the wrong
    // type.
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>) { return Fail(AsyncCancelException()); };
    auto cancelled = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); });
    FailureOf<AsyncCancelException>(cancelled);
}

TEST_F(BundleEntryLoads, EntriesWithoutAUsableClassFail)
{
    struct Case
    {
        AssetType type;
        std::string outer;
        // The start of the inner failure's description. For Script the outer message carries the
        // id, while the inner one carries the entry's name.
        std::string inner;
    };
    // Json has no class; Script's class has no entry loader.
    std::vector<Case> cases = {
        {AssetType::Json, "failed to load asset '5f1c00000000000000000001' of type 'Json'",
         "NullReferenceException"},
        {AssetType::Script, "failed to load asset '5f1c00000000000000000001' of type 'Script'",
         "AssetLoadException: failed to load asset 'entry' of type 'Script'"},
    };
    for (auto& c : cases)
    {
        // The entry belongs to no bundle, so loading from an entry does not need it to be
        // registered, and each case can reuse the same id.
        auto entry = std::make_shared<MemoryEntry>(imageId, c.type, "entry");
        auto failed = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); });
        EXPECT_EQ(FailureOf<AssetLoadException>(failed), c.outer);
        try
        {
            failed.Result();
        }
        catch (const AssetLoadException& e)
        {
            // Searching backwards from position 0 can match just at the start, so this is a prefix
            // test. It leaves the rest of the message open.
            EXPECT_EQ(DescribeException(e.InnerException()).rfind(c.inner, 0), 0u) << c.inner;
        }
    }
    auto folder = std::make_shared<MemoryEntry>(imageId, AssetType::Folder, "folder");
    auto failed = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(folder)); });
    // A folder lies outside the range of the type table, so its failure comes out unwrapped. Json
    // lies inside the range but has no class, which gives a null type info and a wrapped failure.
    FailureOf<IndexOutOfRangeException>(failed);
    EXPECT_THROW(AssetManager::GetTypeInfo(AssetType::Folder), IndexOutOfRangeException);
    EXPECT_EQ(AssetManager::GetTypeInfo(AssetType::Json), nullptr);
    EXPECT_EQ(AssetManager::GetTypeInfo(AssetType::Image)->ClassName, "ImageLike");
}

TEST_F(BundleEntryLoads, ABundleTypeEntryWithoutContentsOpensItsBundleFirst)
{
    auto entry = bundle->Add(imageId, AssetType::Prefab, "prefab", false);
    // Starts at -1 so that a hook that did not run differs from one that ran before any bundle
    // load.
    int bundleLoadsSeen = -1;
    LoaderHooks::PrefabFromEntry = [&](std::shared_ptr<IBundleEntry>)
    {
        // Reading the counter inside the loader checks the order: the bundle must be open before
        // the class's loader starts.
        bundleLoadsSeen = entry->bundleLoads;
        return Ready(std::make_shared<PrefabLike>(1));
    };
    Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); }).Result();
    EXPECT_EQ(bundleLoadsSeen, 1);

    // This entry has its contents already, so loading it must not open the bundle.
    auto held = bundle->Add(meshId, AssetType::Prefab, "held");
    Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(held)); }).Result();
    EXPECT_EQ(held->bundleLoads, 0);
}

TEST_F(BundleEntryLoads, ATypedLoadOfTheWrongClassGivesItsReferenceBack)
{
    auto entry = bundle->Add(imageId, AssetType::Image, "hero");
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>)
    { return Ready(std::make_shared<ImageLike>(0)); };
    auto asset = Run([&] { return manager->LoadAssetAsync(std::shared_ptr<IBundleEntry>(entry)); }).Result();
    // The asset is found under its id and referenced before its class is checked. The failed cast
    // has to undo that reference, or the count at the end would exceed 1.
    auto wrong = Run([&] { return manager->LoadAssetAsync<MeshLike>(std::shared_ptr<IBundleEntry>(entry)); });
    EXPECT_EQ(FailureOf<AssetNotFoundException>(wrong),
              "Asset not found: type='MeshLike' id='5f1c00000000000000000001'");
    auto wrongById = Run([&] { return manager->LoadAssetAsync<MeshLike>(imageId); });
    EXPECT_EQ(FailureOf<AssetNotFoundException>(wrongById),
              "Asset not found: type='MeshLike' id='5f1c00000000000000000001'");
    // TryGetAsset answers a wrong class with null, where the loads above fail.
    EXPECT_EQ(manager->TryGetAsset<MeshLike>(imageId), nullptr);
    EXPECT_EQ(asset->Refs(), 1);
}

TEST_F(BundleEntryLoads, LoadingEveryAssetOfAClassWalksBundlesAndEntriesInOrder)
{
    auto second = MemoryBundle::Make();
    manager->AddBundle(second);
    bundle->Add(ObjectId::Parse("000000000000000000000003"), AssetType::Image, "i1");
    bundle->Add(meshId, AssetType::Mesh, "m");
    second->Add(ObjectId::Parse("000000000000000000000004"), AssetType::Image, "i2");
    // Added after i2 but to the first bundle, so it comes before i2 in the result. The mesh in
    // between is left out.
    bundle->Add(ObjectId::Parse("000000000000000000000005"), AssetType::Image, "i3");
    LoaderHooks::ImageFromEntry = [](std::shared_ptr<IBundleEntry>)
    { return Ready(std::make_shared<ImageLike>(1)); };
    auto assets = Run([&] { return manager->LoadAssetsAsync<ImageLike>(); }).Result();
    std::vector<std::string> names;
    for (auto& a : assets)
        names.push_back(a->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"i1", "i3", "i2"}));
    // A class that is not registered gives an empty list here, not a failure.
    auto none = Run([&] { return manager->LoadAssetsAsync<UnregisteredLike>(); }).Result();
    EXPECT_TRUE(none.empty());
}

TEST_F(BundleEntryLoads, APartialFailureOfLoadingEveryAssetGivesBackTheReferencesTaken)
{
    bundle->Add(ObjectId::Parse("000000000000000000000003"), AssetType::Image, "i1");
    bundle->Add(ObjectId::Parse("000000000000000000000004"), AssetType::Image, "i2");
    // The broken entry comes last, so two images have been loaded and referenced by the time the
    // load fails.
    bundle->Add(ObjectId::Parse("000000000000000000000005"), AssetType::Image, "broken");
    std::vector<std::shared_ptr<ImageLike>> made;
    LoaderHooks::ImageFromEntry = [&](std::shared_ptr<IBundleEntry> e)
    {
        if (e->Name() == "broken")
            return Fail(InvalidOperationException("broken"));
        // Size 0 keeps the images out of the cache, so giving back their references shows up as a
        // disposal.
        made.push_back(std::make_shared<ImageLike>(0));
        return Ready(made.back());
    };
    auto failed = Run([&] { return manager->LoadAssetsAsync<ImageLike>(); });
    FailureOf<AssetLoadException>(failed);
    ASSERT_EQ(made.size(), 2u);
    Drain();
    for (auto& a : made)
    {
        EXPECT_EQ(a->Refs(), 0);
        EXPECT_EQ(a->Disposals(), 1);
    }
}

TEST_F(BundleEntryLoads, BundleUrlsPickTheLastRegisteredMatchingLoaderOrAnOpenBundle)
{
    std::vector<std::string> used;
    auto opened = MemoryBundle::Make();
    // The first two patterns both match the URL loaded below, and the later one must win. The
    // third is the newest but does not match, so being registered last is not enough.
    manager->RegisterBundleLoader(R"(\.zvassets)",
                                  [&](AsyncContext, std::string)
                                  {
                                      used.push_back("first");
                                      return Tasks::FromResult(std::shared_ptr<Bundle>(MemoryBundle::Make()));
                                  });
    manager->RegisterBundleLoader(R"(cdn\.example)",
                                  [&](AsyncContext, std::string)
                                  {
                                      used.push_back("second");
                                      return Tasks::FromResult(std::shared_ptr<Bundle>(opened));
                                  });
    manager->RegisterBundleLoader(R"(never)",
                                  [&](AsyncContext, std::string)
                                  {
                                      used.push_back("third");
                                      return Tasks::FromResult(std::shared_ptr<Bundle>(MemoryBundle::Make()));
                                  });
    auto loaded =
        Run([&] { return manager->LoadBundleAsync("https://cdn.example/w/world.zvassets"); }).Result();
    EXPECT_EQ(loaded, opened);
    EXPECT_EQ(used, std::vector<std::string>{"second"});
    // A loaded bundle is added at the end of the open bundles, so earlier ones keep their priority
    // in lookups by id.
    EXPECT_EQ(manager->Bundles().back(), opened);
    // The manager does not set the URL; once the bundle has it, no loader runs.
    opened->SetUrl("https://cdn.example/w/world.zvassets");
    auto again =
        Run([&] { return manager->LoadBundleAsync("https://cdn.example/w/world.zvassets"); }).Result();
    EXPECT_EQ(again, opened);
    EXPECT_EQ(used.size(), 1u);

    // None of the three patterns matches this URL, and no open bundle has it.
    auto missing = Run([&] { return manager->LoadBundleAsync("https://other.example/x.bin"); });
    EXPECT_EQ(FailureOf<AssetNotFoundException>(missing),
              "Asset not found: id='https://other.example/x.bin'");

    manager->UnloadBundle(opened);
    EXPECT_EQ(opened->disposals, 1);
    // Unloading null is accepted and does nothing.
    manager->UnloadBundle(nullptr);
}

// --- Classes -------------------------------------------------------------------------

TEST_F(AssetManagerTest, UnregisteredClassesFailAsEachOperationSays)
{
    auto load = Run([&] { return manager->LoadAssetAsync<UnregisteredLike>(Url); });
    // The load reports the full class name with dots, while the lookup below reports a different
    // exception type with the short name.
    EXPECT_EQ(FailureOf<KeyNotFoundException>(load),
              "The given key 'Zenvar.Assets.Testing.UnregisteredLike' was not present in the dictionary.");
    EXPECT_THROW(AssetManager::GetTypeInfo<UnregisteredLike>(), KeyNotFoundException);
    try
    {
        manager->TryGetAsset<UnregisteredLike>(Url);
        ADD_FAILURE();
    }
    catch (const AssetNotFoundException& e)
    {
        EXPECT_STREQ(e.what(), ("Asset not found: type='UnregisteredLike' id='" + Url + "'").c_str());
    }
    EXPECT_THROW(manager->AddAsset(std::make_shared<UnregisteredLike>(), Url), AssetNotFoundException);
    // Asking for the type of an unregistered class gives Unknown instead of throwing.
    EXPECT_EQ(manager->GetAssetType(typeid(UnregisteredLike)), AssetType::Unknown);
    EXPECT_EQ(manager->GetAssetType(typeid(MeshLike)), AssetType::Mesh);
    // Comparing addresses shows that repeated calls return the same object, not a copy.
    EXPECT_EQ(&AssetManager::GetTypeInfo<MeshLike>(), &AssetManager::GetTypeInfo<MeshLike>());
    EXPECT_EQ(AssetManager::GetTypeInfo<MeshLike>().AssetType, AssetType::Mesh);
}

// --- Script access, helpers ----------------------------------------------------------

class TextValue final : public IScriptValue
{
public:
    // Without a text the object stands for a value that is not a string, like the number used
    // below.
    TextValue(std::string type, std::optional<std::string> text)
        : _type(std::move(type)), _text(std::move(text))
    {
    }
    std::string TypeName() const override { return _type; }
    std::optional<std::string> String() const override { return _text; }

private:
    std::string _type;
    std::optional<std::string> _text;
};

class NoScript final : public IScript
{
};

TEST(AssetScriptAccess, TheBaseAssetAnswersNoNameRefusesWritesAndHasNoMetamethods)
{
    auto asset = std::make_shared<ImageLike>();
    NoScript script;
    auto name = std::make_shared<TextValue>("string", "Width");
    auto number = std::make_shared<TextValue>("number", std::nullopt);
    try
    {
        asset->Index(script, name, false);
        ADD_FAILURE();
    }
    catch (const ScriptRuntimeException& e)
    {
        // A string key is named in the error by its text; a key without text is named by its type.
        EXPECT_STREQ(e.what(), "unknown index Width");
    }
    try
    {
        asset->Index(script, number, false);
        ADD_FAILURE();
    }
    catch (const ScriptRuntimeException& e)
    {
        EXPECT_STREQ(e.what(), "attempt to index a number value");
    }
    // A refused write is reported by the return value, whereas a failed read throws.
    EXPECT_FALSE(asset->SetIndex(script, name, number, false));
    EXPECT_THROW(asset->MetaIndex(script, "__eq"), NotImplementedException);
}

TEST(AssetScriptAccess, TheScriptValueIsMadeOnceAndKept)
{
    int made = 0;
    LazyUserData::SetFactory(
        [&](std::weak_ptr<IScriptUserData> object) -> ScriptValue
        {
            ++made;
            // The factory gets a weak pointer, which must still lock while the value is made; the
            // asset therefore has to be owned by a shared_ptr.
            EXPECT_NE(object.lock(), nullptr);
            return std::make_shared<TextValue>("userdata", std::nullopt);
        });
    auto asset = std::make_shared<ImageLike>();
    auto first = asset->DynValue();
    EXPECT_EQ(asset->DynValue(), first);
    EXPECT_EQ(made, 1);
    // The factory is shared by all assets and captures a local of this test by reference, so it
    // must be removed before the test returns. Without a factory the value is null.
    LazyUserData::SetFactory(nullptr);
    EXPECT_EQ(std::make_shared<ImageLike>()->DynValue(), nullptr);
}

TEST(AssetWithoutEntry, ItIsDisposedAndFreedAtOnceAndCannotTakeReferences)
{
    auto asset = std::make_shared<ImageLike>(5);
    // With no entry there is no count to hold a reference, so the asset reads as disposed from the
    // start and AddRef has nothing to work on.
    EXPECT_TRUE(asset->IsDisposed());
    EXPECT_EQ(asset->Id(), ObjectId());
    EXPECT_EQ(asset->Name(), "");
    try
    {
        asset->AddRef();
        ADD_FAILURE();
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_STREQ(e.what(), "Value cannot be null. (Parameter 'cachedAsset')");
    }
    asset->Dispose();
    // No Drain is needed: without an entry the release disposes the asset within the call.
    EXPECT_EQ(asset->Disposals(), 1);
}

TEST(BundleEntryExtensions, BytesOfTheWrongTypeAreAnArgumentError)
{
    // The content is the seven bytes of {"a":1}. The entry is typed as a mesh, so the text and
    // JSON helpers below are seen to work on it regardless of its type.
    MemoryEntry entry(ObjectId(uint64_t{1}), AssetType::Mesh, "body", {'{', '"', 'a', '"', ':', '1', '}'});
    // Unknown as the expected type switches off the type check.
    EXPECT_EQ(IBundleEntryExtensions::LoadBytes(entry, AssetType::Unknown).size(), 7u);
    EXPECT_EQ(IBundleEntryExtensions::LoadBytes(entry, AssetType::Mesh).size(), 7u);
    try
    {
        IBundleEntryExtensions::LoadBytes(entry, AssetType::Image);
        ADD_FAILURE();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Expected Image for asset body but found Mesh");
    }
    EXPECT_EQ(IBundleEntryExtensions::LoadText(entry), R"({"a":1})");
    EXPECT_EQ(IBundleEntryExtensions::ParseJson(entry)["a"], 1);
}

class MeshReference final : public SerializableAssetReference<MeshReference, MeshLike>
{
};

TEST_F(AssetCacheTest, AnAssetReferenceHoldsOneReferenceAndForgetsTheAssetOnceDisposed)
{
    EXPECT_THROW(MeshReference::Instantiate(nullptr), ArgumentNullException);
    // The limit of 1 makes the last release free the mesh of size 10 instead of caching it.
    manager->SetMaxCachedAssetSize(1);
    LoaderHooks::MeshFromUrl = [](std::string) { return Ready(std::make_shared<MeshLike>(10)); };
    auto mesh = std::static_pointer_cast<MeshLike>(
        Run([&] { return manager->LoadAssetAsync<MeshLike>(Url); }).Result());
    // The reference object takes a count of its own beside the one from the load.
    auto reference = MeshReference::Instantiate(mesh);
    EXPECT_EQ(mesh->Refs(), 2);
    // Gives back the load's reference; the asset stays alive through the one that the reference
    // object holds.
    mesh->Dispose();
    EXPECT_EQ(reference->Value(), mesh);
    // Gives back the last reference. The value is forgotten at once, while the disposal of the
    // mesh is checked after Drain.
    reference->Dispose();
    EXPECT_FALSE(reference->HasValue());
    EXPECT_EQ(reference->Value(), nullptr);
    Drain();
    EXPECT_EQ(mesh->Disposals(), 1);
}

} // namespace
