/*
 * Checks that a playing tween can raise the frame pace while the battery saver holds it down.
 * SetUp loads a PerformanceManager through a ModuleLoader with a stub environment, and the test
 * compares the target frame rate and render interval found in the engine loop. A requirement must
 * be set before Play, since a running tween rejects it.
 */
#include "TweenTestSupport.h"

#include "core/ModuleLoader.h"
#include "core/PerformanceManager.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/Screen.h"
#include "tween/PerformanceExtensions.h"

namespace TweenTests
{
namespace
{

using namespace Zenvar;
using Kiv::Tweening::Tween;

// Reports the battery saver as on and ignores the settings pushed to it, so the test does not
// depend on a real device.
class SaverEnvironment final : public IPerformanceEnvironment
{
public:
    bool BatterySaverSetting() const override { return true; }
    int32_t RenderScaleSetting() const override { return 2; }
    uint64_t AvailableMemory() const override { return 0; }
    void SetAssetCacheSize(int32_t) override {}
    void SetMaxCachedAssetSize(int32_t) override {}
    void SetAvatarWorldRenderQuality(ImageQuality) override {}
    void SetRenderScale(float) override {}
};

class PerformanceReportTest : public TweenFixture
{
protected:
    void SetUp() override
    {
        Engine::Screen::SetCurrentResolution({1280, 720, 60, 1});
        _manager = std::make_shared<PerformanceManager>();
        _manager->SetName("PerformanceManager");
        PerformanceManager::Configuration configuration;
        configuration.frameRates = {{{4, 3, 20}, {2, 2, 30}, {1, 1, 60}, {2, 1, 30}, {1, 1, 60}}};
        _manager->Configure(std::move(configuration));
        // The manager gets its configuration and environment before the loader starts it.
        _manager->SetEnvironment(std::make_shared<SaverEnvironment>());
        _loader = ModuleLoader::CreateInstance({}, {_manager});
        auto ctx =
            Async::Run([this]() -> Task<> { co_await _loader->LoadModulesAsync(AsyncContext::Current()); });
        // Stops the setup if loading does not finish, as the steps below and the test need a
        // loaded manager.
        ASSERT_TRUE(_harness.RunUntilComplete(ctx));
        // Past the first frames, in which every level counts as just requested.
        _harness.Step(12);
    }
    void TearDown() override
    {
        _loader->UnloadModules();
        // Set through the class and not the instance, so the flag does not go away with this
        // fixture's manager.
        PerformanceManager::SetIsBatterySaverEnabled(true);
    }
    static std::pair<int, int> Paced()
    {
        return {Engine::EngineLoop::TargetFrameRate(), Engine::EngineLoop::RenderFrameInterval()};
    }

    std::shared_ptr<PerformanceManager> _manager;
    std::shared_ptr<ModuleLoader> _loader;
};

TEST_F(PerformanceReportTest, ARunningTweensPriorityRaisesThePace)
{
    const auto saving = Paced();
    // If the saving pace were already 60 with an interval of 1, the raise checked below could not
    // be seen.
    ASSERT_NE(saving, (std::pair<int, int>{60, 1}));

    Box box;
    Tween::Wait(box, 0.5f).Priority(0).Play();
    _harness.Step(2);
    EXPECT_EQ(Paced(), saving) << "priority 0 asks for nothing";

    Tween running =
        PerformanceExtensions::Requirement(Tween::Wait(box, 5), PerformanceLevel::Interaction).Play();
    _harness.Step(2);
    EXPECT_EQ(Paced(), (std::pair<int, int>{60, 1}));
    EXPECT_THROW(PerformanceExtensions::Requirement(running, PerformanceLevel::Loading),
                 InvalidOperationException);
}

} // namespace
} // namespace TweenTests
