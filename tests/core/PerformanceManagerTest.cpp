/*
 * Checks how the manager chooses update rate and render interval from the requested level, the
 * battery saver and the display, and how it applies memory settings. The fixture loads the manager
 * as a module with a fake environment, and the tests advance simulated frames and read the
 * resulting pace from the engine loop. A level can be requested for a short while or held by a
 * scope object. Rates are written as a pair: updates per second, then how many updates pass for
 * each rendered frame.
 */
#include "core/PerformanceManager.h"
#include "core/CoreExceptions.h"
#include "core/ModuleLoader.h"
#include "core/PerformanceRequirement.h"
#include "core/PerformanceTracker.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/Screen.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Zenvar;

namespace
{

// Stands in for the device and user settings: the first three fields are inputs a test sets. The
// others record what the manager writes, starting at -1 or empty so that an untouched value can be
// told apart.
class TestEnvironment : public IPerformanceEnvironment
{
public:
    bool batterySaver = false;
    int32_t renderScale = 2;
    uint64_t available = 0;
    int32_t cacheSize = -1;
    int32_t maxCached = -1;
    std::optional<ImageQuality> quality;
    std::optional<float> scale;

    bool BatterySaverSetting() const override { return batterySaver; }
    int32_t RenderScaleSetting() const override { return renderScale; }
    uint64_t AvailableMemory() const override { return available; }
    void SetAssetCacheSize(int32_t bytes) override { cacheSize = bytes; }
    void SetMaxCachedAssetSize(int32_t bytes) override { maxCached = bytes; }
    void SetAvatarWorldRenderQuality(ImageQuality q) override { quality = q; }
    void SetRenderScale(float s) override { scale = s; }
};

PerformanceManager::Configuration TestConfiguration()
{
    PerformanceManager::Configuration c;
    // Each entry holds a divisor for the display rate, a render interval and a minimum rendered
    // rate. On a 60 Hz display {4, 3, 20} gives 60 / 4 = 15 updates with every third one rendered.
    c.frameRates = {{{4, 3, 20}, {2, 2, 30}, {1, 1, 60}, {2, 1, 30}, {1, 1, 60}}};
    return c;
}

class PerformanceManagerTest : public ::testing::Test
{
protected:
    void Load(PerformanceManager::Configuration configuration = TestConfiguration(),
              Engine::Resolution display = {1280, 720, 60, 1})
    {
        // The display, configuration and environment are in place before the module loads, because
        // loading already computes the pace and applies memory settings from them.
        Engine::Screen::SetCurrentResolution(display);
        manager = std::make_shared<PerformanceManager>();
        manager->SetName("PerformanceManager");
        manager->Configure(std::move(configuration));
        manager->SetEnvironment(environment);
        loader = ModuleLoader::CreateInstance({}, {manager});
        auto ctx =
            Async::Run([this]() -> Task<> { co_await loader->LoadModulesAsync(AsyncContext::Current()); });
        ASSERT_TRUE(harness.RunUntilComplete(ctx));
    }
    void TearDown() override
    {
        // Some tests unload and reset the loader themselves, so it may be null here.
        if (loader)
            loader->UnloadModules();
        // The resolution and the battery saver switch outlive the manager, so they are put back
        // for the next test.
        Engine::Screen::SetCurrentResolution({1280, 720, 60, 1});
        PerformanceManager::SetIsBatterySaverEnabled(true);
    }
    // Past the first frames, in which every level counts as just requested.
    void Settle() { harness.Step(12); }

    std::pair<int, int> Paced() const
    {
        return {Engine::EngineLoop::TargetFrameRate(), Engine::EngineLoop::RenderFrameInterval()};
    }

    // Declared first and so destroyed last: the loader and the manager are released while the
    // simulated engine still exists.
    Testing::EngineHarness harness;
    std::shared_ptr<TestEnvironment> environment = std::make_shared<TestEnvironment>();
    std::shared_ptr<PerformanceManager> manager;
    std::shared_ptr<ModuleLoader> loader;
};

using Rates = std::pair<int, int>;

} // namespace

TEST_F(PerformanceManagerTest, FullSpeedWithoutTheBatterySaver)
{
    Load();
    Settle();
    EXPECT_EQ(Paced(), (Rates{60, 1}));
    manager->SetRequirement(PerformanceLevel::Animation);
    harness.Step();
    EXPECT_EQ(Paced(), (Rates{60, 1}));
    // With the saver off the request does not slow anything down, and the level reads Interaction
    // instead of the requested Animation.
    EXPECT_EQ(manager->CurrentLevel(), PerformanceLevel::Interaction);
}

TEST_F(PerformanceManagerTest, DisplayRatesAboveTheCapOrUnusableGiveTheCap)
{
    struct Case
    {
        Engine::Resolution display;
        int expected;
    };
    // 144 is cut to the cap of 120, and a zero rate or zero denominator also gives 120. 60000 /
    // 1001 is about 59.94 and is truncated to 59.
    const Case cases[] = {
        {{0, 0, 144, 1}, 120}, {{0, 0, 0, 1}, 120}, {{0, 0, 60000, 1001}, 59}, {{0, 0, 90, 0}, 120}};
    for (auto& c : cases)
    {
        Load(TestConfiguration(), c.display);
        EXPECT_EQ(manager->MaxFrameRateOfDisplay(), c.expected);
        EXPECT_EQ(Engine::EngineLoop::TargetFrameRate(), c.expected);
        loader->UnloadModules();
        loader.reset();
    }
}

TEST_F(PerformanceManagerTest, LevelsChosenOverASequenceOfFrames)
{
    environment->batterySaver = true;
    Load();
    Settle();
    // Nothing asked: the low-power pace (60 / 4, every third frame rendered).
    EXPECT_EQ(Paced(), (Rates{15, 3}));

    // A touch: combined with the interaction entry for the frames that follow, then back.
    manager->SetRequirement(PerformanceLevel::Interaction);
    std::vector<Rates> seen;
    for (int i = 0; i < 11; ++i)
    {
        harness.Step();
        seen.push_back(Paced());
    }
    // One request lasts nine frames. The last two of the eleven are back at the low-power pace.
    std::vector<Rates> expected(9, Rates{60, 1});
    expected.insert(expected.end(), 2, Rates{15, 3});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(manager->CurrentLevel(), PerformanceLevel::Interaction);

    // An open scope holds its level until disposed; the higher of two levels wins.
    {
        PerformanceRequirement loading(PerformanceLevel::Animation);
        // Twenty frames outlast the nine of a single request, so the pace seen here comes from the
        // open scope.
        harness.Step(20);
        EXPECT_EQ(Paced(), (Rates{30, 2}));
        EXPECT_EQ(manager->CurrentLevel(), PerformanceLevel::Animation);
        manager->SetRequirement(PerformanceLevel::CriticalAnimation);
        harness.Step();
        EXPECT_EQ(Paced(), (Rates{60, 1}));
        EXPECT_EQ(manager->CurrentLevel(), PerformanceLevel::CriticalAnimation);
        // The critical request runs out during these frames, and the level still held by the scope
        // takes over again.
        harness.Step(10);
        EXPECT_EQ(Paced(), (Rates{30, 2}));
    }
    // Closing the scope takes effect on the next frame, with no nine-frame tail, as its request
    // was made long before.
    harness.Step();
    EXPECT_EQ(Paced(), (Rates{15, 3}));

    // The global switch off: full speed whatever the setting.
    PerformanceManager::SetIsBatterySaverEnabled(false);
    harness.Step();
    EXPECT_EQ(Paced(), (Rates{60, 1}));
}

TEST_F(PerformanceManagerTest, NonAggressiveSaverKeepsTheMinimumRenderedRate)
{
    environment->batterySaver = true;
    Load();
    Settle();
    // Low asked each frame: 15 updates every 3rd rendered is 5 < 20, so the interval
    // falls to 1 and the update rate becomes 1 x 20.
    for (int i = 0; i < 3; ++i)
    {
        manager->SetBatterySaverLevel(BatterySaverLevel::Low);
        harness.Step();
        EXPECT_EQ(Paced(), (Rates{20, 1}));
    }
    // Without further requests the Low setting lapses in the same way as a requested level.
    harness.Step(12);
    EXPECT_EQ(Paced(), (Rates{15, 3}));
}

TEST_F(PerformanceManagerTest, RefusedLevelsWithTheirTexts)
{
    Load();
    try
    {
        manager->SetRequirement(PerformanceLevel::LowPower);
        FAIL();
    }
    catch (const NotSupportedException& e)
    {
        EXPECT_STREQ(e.what(), "Cannot set the requirement to low power");
    }
    try
    {
        manager->SetBatterySaverLevel(BatterySaverLevel::Aggressive);
        FAIL();
    }
    catch (const ArgumentOutOfRangeException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Specified argument was out of the range of valid values. (Parameter 'level')");
    }
    // 9 is not a defined level, and it is rejected with a different exception from LowPower, which
    // exists but may not be requested.
    EXPECT_THROW(manager->SetRequirement(static_cast<PerformanceLevel>(9)), ArgumentOutOfRangeException);
    // The tween report ignores 0 and values that are not levels.
    PerformanceManager::ReportTweenPriority(0);
    PerformanceManager::ReportTweenPriority(17);
}

TEST_F(PerformanceManagerTest, TweenReportRaisesTheLevel)
{
    environment->batterySaver = true;
    Load();
    Settle();
    PerformanceManager::ReportTweenPriority(static_cast<int32_t>(PerformanceLevel::Interaction));
    harness.Step();
    EXPECT_EQ(Paced(), (Rates{60, 1}));
}

TEST_F(PerformanceManagerTest, FrameRateHistoryAndTrackers)
{
    Load();
    PerformanceTracker tracker;
    // 16 ms frames measure 62 each; the average of 120 slots climbs from zero.
    int early = manager->CurrentFrameRate();
    EXPECT_LT(early, 62);
    harness.Step(30, 16);
    EXPECT_GT(manager->CurrentFrameRate(), early);
    // More frames than the history has slots, so the early zeros are pushed out and the average
    // settles at 62.
    harness.Step(200, 16);
    EXPECT_EQ(manager->CurrentFrameRate(), 62);
    EXPECT_NEAR(manager->CurrentFrameRateRatio(), 62.0f / 60.0f, 1e-5f);
    EXPECT_EQ(tracker.MaxFrameRate(), 62);
    EXPECT_GT(tracker.MinFrameRate(), 0);

    tracker.Reset();
    // The full history adds up to 120 * 62 = 7440, and each slow frame replaces a 62 with a 10,
    // taking off 52. The first gives 7388 / 120 = 61 and the fifth 7180 / 120 = 59, both
    // truncated. The five averages add up to 301, so their mean is 60.
    harness.Step(5, 100);
    // Only frames since the reset: each 100 ms frame puts a 10 in the history, so the
    // average goes 61, 61, 60, 60, 59.
    EXPECT_EQ(tracker.MaxFrameRate(), 61);
    EXPECT_EQ(tracker.MinFrameRate(), 59);
    EXPECT_EQ(tracker.AvgFrameRate(), 60);

    // Together with the tracker above, two are still alive when the manager unloads, which is the
    // number the message reports.
    PerformanceTracker leaked;
    Testing::LogCapture log;
    loader->UnloadModules();
    loader.reset();
    EXPECT_TRUE(log.Contains("2 performance trackers leaked"));
}

TEST_F(PerformanceManagerTest, MemorySettingsForTheAvailableMemory)
{
    auto c = TestConfiguration();
    // With 3 GB available, the 2 GB entry is the largest enabled one that fits. The 4 GB entry
    // needs too much, the unreadable size is logged and passed over, and the disabled entry is
    // ignored.
    c.memorySettings = {
        {"Two", true, "2 GB", ImageQuality::Standard, "100 MB", "10 MB"},
        {"Four", true, "4 GB", ImageQuality::High, "200 MB", "20 MB"},
        {"Broken", true, "lots", ImageQuality::Max, "1 MB", "1 MB"},
        {"Disabled", false, "1 GB", ImageQuality::Ultra, "1 MB", "1 MB"},
    };
    environment->available = 3ull << 30;
    // Capturing starts before Load because the settings are applied, and their messages written,
    // while the module loads.
    Testing::LogCapture log;
    Load(c);
    EXPECT_TRUE(log.Contains("Invalid memory size: lots"));
    EXPECT_TRUE(log.Contains("PerformanceManager: Two memory settings applied.  ("));
    // Sizes count in powers of two: 100 MB is 100 * 1048576 bytes.
    EXPECT_EQ(environment->cacheSize, 100 << 20);
    EXPECT_EQ(environment->maxCached, 10 << 20);
    EXPECT_EQ(environment->quality, ImageQuality::Standard);
    EXPECT_EQ(environment->scale, 1.0f);
}

TEST_F(PerformanceManagerTest, ConfigurationFileAndRenderScale)
{
    // Reads the configuration file from the resources directory, so changing its first update
    // rate, its number of memory settings or its choice for 1 GB affects this test.
    auto c = PerformanceManager::Configuration::Load(std::string(ZENVAR_RESOURCES_DIR) +
                                                     "/config/performance.json");
    EXPECT_EQ(c.frameRates[0].UpdateRate, 4);
    EXPECT_EQ(c.memorySettings.size(), 3u);
    environment->renderScale = 1;
    environment->available = 1ull << 30;
    Load(c);
    // The render scale setting maps 2 to 1.0, 1 to 0.5 and 0 to 0.25.
    EXPECT_EQ(environment->scale, 0.5f);
    EXPECT_EQ(environment->quality, ImageQuality::Low);
    environment->renderScale = 0;
    // Applying again picks up the changed setting without reloading the module.
    manager->ApplyPerformanceSettings();
    EXPECT_EQ(environment->scale, 0.25f);
}

// Run under the thread sanitizer with the other concurrency suites.
class ConcurrencyPerformanceManager : public PerformanceManagerTest
{
};

TEST_F(ConcurrencyPerformanceManager, RequirementScopeOnAWorkerDisposedTwice)
{
    environment->batterySaver = true;
    Load();
    Settle();
    std::thread worker(
        []
        {
            PerformanceRequirement scope(PerformanceLevel::Loading);
            scope.Dispose();
            // A second Dispose must not lower the count again, or it would cancel a level that
            // another scope still holds.
            scope.Dispose();
            PerformanceRequirement moved(PerformanceLevel::Loading);
            PerformanceRequirement target = std::move(moved);
            target.Dispose();
            // The move handed the hold to target, so disposing the emptied source releases
            // nothing.
            moved.Dispose();
        });
    worker.join();
    harness.Step();
    // The counts are as before: nothing holds the loading level.
    EXPECT_EQ(Paced(), (Rates{15, 3}));

    // A scope from an earlier load releases nothing in the next one.
    PerformanceRequirement stale(PerformanceLevel::Animation);
    loader->UnloadModules();
    loader.reset();
    Load();
    PerformanceRequirement fresh(PerformanceLevel::Animation);
    // Both scopes name the same level. If the stale one lowered the new manager's count, the fresh
    // hold would be lost and the pace would fall to {15, 3} once settled.
    stale.Dispose();
    Settle();
    EXPECT_EQ(Paced(), (Rates{30, 2}));
}
