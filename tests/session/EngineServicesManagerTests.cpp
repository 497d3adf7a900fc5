/*
 * Tests how the services manager module starts the engine services and what it does when they are
 * absent or fail. EngineServices keeps static state, so the fixture resets it before and after
 * each test. Load binds the module through the harness, and the tests then step two more frames
 * before they read the outcome. A failure to be simulated must be set before Load.
 */
#include "session/EngineServicesManager.h"

#include "core/Async.h"
#include "platform/base/Exceptions.h"
#include "platform/sdk/EngineServices.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

using namespace Zenvar;
using Sdk::EngineServices;
using Zenvar::Testing::EngineHarness;

class EngineServicesManagerTest : public ::testing::Test
{
protected:
    EngineServicesManagerTest() { EngineServices::Reset(); }
    ~EngineServicesManagerTest() override
    {
        // Unbinding comes before the reset, so the module lets go while the state it worked with
        // is still in place.
        _module.Unbind();
        EngineServices::Reset();
    }

    // Binds the module and steps until its load has returned.
    bool Load()
    {
        bool loaded = false;
        Async::Run(
            [&](AsyncContext ctx) -> Task<>
            {
                co_await _module.BindAsync(ctx);
                loaded = true;
            });
        // The flag is captured by reference and is set only after BindAsync returns without
        // throwing, so true means the load completed.
        return _harness.StepUntil([&] { return loaded; }, 20);
    }

    EngineHarness _harness;
    EngineServicesManager _module;
};

TEST_F(EngineServicesManagerTest, OnTheDesktopTheServicesAreFoundAbsent)
{
    EXPECT_EQ(EngineServices::State(), EngineServices::ServicesState::Uninitialized);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(EngineServicesManager::IsLoaded());
    _harness.Step(2);
    // One load must start the initialisation exactly once. Absent services are a normal result on
    // the desktop, hence no logged exception.
    EXPECT_EQ(EngineServices::InitializeCount(), 1);
    EXPECT_EQ(EngineServices::State(), EngineServices::ServicesState::Absent);
    EXPECT_FALSE(EngineServices::IsAvailable());
    EXPECT_EQ(_harness.Log().Count(Engine::LogType::Exception), 0u);
}

// The failure ends in the Failed state and one log entry and does not escape from the bind, so the
// rest of the session can load without the services.
TEST_F(EngineServicesManagerTest, AFailedInitialisationIsLoggedAndTheModuleStaysLoaded)
{
    EngineServices::SetInitializationFailure(std::make_exception_ptr(InvalidOperationException("no services")));
    ASSERT_TRUE(Load());
    EXPECT_TRUE(EngineServicesManager::IsLoaded());
    _harness.Step(2);
    EXPECT_EQ(EngineServices::State(), EngineServices::ServicesState::Failed);
    EXPECT_EQ(_harness.Log().Count(Engine::LogType::Exception), 1u);
    EXPECT_TRUE(_harness.Log().Contains("no services"));
}

} // namespace
