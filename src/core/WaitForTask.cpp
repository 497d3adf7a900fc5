#include "core/WaitForTask.h"

#include <mutex>

namespace Zenvar
{

struct WaitForTask::Outcome
{
    mutable std::mutex mutex;
    bool successful = false;
    std::exception_ptr exception;
};

namespace
{
Task<> Observe(Task<> task, std::shared_ptr<void> outcomeHandle, void (*record)(void*, std::exception_ptr))
{
    std::exception_ptr error;
    try
    {
        co_await task;
    }
    catch (...)
    {
        error = std::current_exception();
    }
    record(outcomeHandle.get(), error);
}
} // namespace

WaitForTask::WaitForTask(Task<> task) : _task(std::move(task)), _outcome(std::make_shared<Outcome>())
{
    _exceptionTask = Observe(_task, _outcome, [](void* o, std::exception_ptr e) {
        auto* outcome = static_cast<Outcome*>(o);
        std::lock_guard lock(outcome->mutex);
        outcome->exception = e;
        outcome->successful = !e;
    });
}

// Waits for the outcome to be recorded, not only for the task: a routine released by
// the task alone could read IsSuccessful before it is set.
bool WaitForTask::KeepWaiting() const { return !_exceptionTask.IsCompleted(); }

bool WaitForTask::IsSuccessful() const
{
    std::lock_guard lock(_outcome->mutex);
    return _outcome->successful;
}

std::exception_ptr WaitForTask::Exception() const
{
    std::lock_guard lock(_outcome->mutex);
    return _outcome->exception;
}

} // namespace Zenvar
