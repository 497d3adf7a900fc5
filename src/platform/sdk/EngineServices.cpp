/*
 * Answers the engine's online-services calls from process-wide state. InitializeAsync only picks
 * between Absent and a stored failure, so no path sets Initialized and IsAvailable stays false.
 * The state and the failure share one mutex, while the counter is atomic.
 */
#include "platform/sdk/EngineServices.h"

#include "platform/tasks/Tasks.h"

#include <atomic>
#include <mutex>

namespace Zenvar::Sdk
{

namespace
{
std::mutex s_lock;
EngineServices::ServicesState s_state = EngineServices::ServicesState::Uninitialized;
std::exception_ptr s_failure;
std::atomic<int> s_initializeCount{0};
} // namespace

Task<> EngineServices::InitializeAsync()
{
    ++s_initializeCount;
    std::exception_ptr failure;
    {
        std::lock_guard lock(s_lock);
        // Copied under the same lock that sets the state, so the returned task and State agree on
        // the outcome.
        failure = s_failure;
        s_state = failure ? ServicesState::Failed : ServicesState::Absent;
    }
    if (failure)
        return Tasks::FromException(failure);
    return Tasks::CompletedTask();
}

EngineServices::ServicesState EngineServices::State()
{
    std::lock_guard lock(s_lock);
    return s_state;
}

int EngineServices::InitializeCount() { return s_initializeCount.load(); }

void EngineServices::SetInitializationFailure(std::exception_ptr failure)
{
    std::lock_guard lock(s_lock);
    s_failure = std::move(failure);
}

void EngineServices::Reset()
{
    std::lock_guard lock(s_lock);
    s_state = ServicesState::Uninitialized;
    s_failure = nullptr;
    s_initializeCount = 0;
}

} // namespace Zenvar::Sdk
