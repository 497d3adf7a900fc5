#include "core/Async.h"
#include "core/CrashManager.h"
#include "core/Runtime.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/EngineLoop.h"
#include "platform/tasks/Clock.h"

#include <gtest/gtest.h>

using namespace Zenvar;

TEST(Runtime, StartsAndStopsTheEngineLoopAsyncRuntimeAndCrashReportingTogether)
{
    auto clock = std::make_shared<ManualClock>();
    {
        Runtime runtime(Runtime::Options{clock});
        EXPECT_EQ(Runtime::Current(), &runtime);
        EXPECT_TRUE(Engine::EngineLoop::IsInitialized());
        EXPECT_TRUE(Async::IsLoaded());
        EXPECT_TRUE(CrashManager::IsLoaded());
        EXPECT_EQ(Clock::Current(), clock);
        // One runtime at a time: a second one is refused and leaves the first running.
        EXPECT_THROW(Runtime{}, InvalidOperationException);
        EXPECT_EQ(Runtime::Current(), &runtime);
        EXPECT_TRUE(Async::IsLoaded());
    }
    EXPECT_EQ(Runtime::Current(), nullptr);
    EXPECT_FALSE(Engine::EngineLoop::IsInitialized());
    EXPECT_FALSE(Async::IsLoaded());
    EXPECT_FALSE(CrashManager::IsLoaded());
    EXPECT_NE(Clock::Current(), clock);

    // And again, as the next test's harness does.
    Runtime again;
    EXPECT_TRUE(Async::IsLoaded());
}
