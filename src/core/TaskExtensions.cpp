/*
 * Turns an engine operation into a task by starting a routine that waits for it and then sets the
 * result. Completion or cancellation may come first, so both use the Try form on one completion
 * source.
 */
#include "core/TaskExtensions.h"

#include "platform/base/Exceptions.h"

namespace Zenvar
{

namespace
{
// Parameters are taken by value, as the coroutine outlives the call that starts it.
Engine::Routine WatchOperation(std::shared_ptr<Engine::RoutineHandle> operation, TaskCompletionSource<bool> done,
                               CancellationRegistration registration)
{
    Engine::WaitUntil finished([operation] { return operation->IsDone(); });
    co_yield finished;
    done.TrySetResult(true);
    // The registration goes with the watcher, so a long-lived context does not gather
    // one callback per finished operation.
    registration.Dispose();
}

Task<bool> Watch(std::shared_ptr<Engine::RoutineHandle> operation, CancellationToken* token)
{
    // Watch is no coroutine, so a null operation throws at the call and not through the task.
    if (!operation)
        throw ArgumentNullException("operation");
    TaskCompletionSource<bool> done;
    CancellationRegistration registration;
    if (token)
        registration = token->Register([done] { done.TrySetCanceled(); });
    if (operation->IsDone())
        done.TrySetResult(true);
    else
        Engine::EngineLoop::StartRoutine(WatchOperation(operation, done, std::move(registration)));
    return done.GetTask();
}
} // namespace

Task<bool> TaskExtensions::ToTask(std::shared_ptr<Engine::RoutineHandle> operation)
{
    return Watch(std::move(operation), nullptr);
}

Task<bool> TaskExtensions::ToTask(std::shared_ptr<Engine::RoutineHandle> operation, AsyncContext ctx)
{
    auto token = ctx.GetCancellationToken();
    // Watch uses the pointer only before it returns, so the address of a local is enough.
    return Watch(std::move(operation), &token);
}

} // namespace Zenvar
