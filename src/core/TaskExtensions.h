#pragma once

#include "core/AsyncContext.h"
#include "platform/engine/EngineLoop.h"

#include <memory>

namespace Zenvar
{

// Bridges the engine's own asynchronous operations (routines it resumes each frame)
// to tasks.
class TaskExtensions
{
public:
    // Completes with true once the operation reports that it is done; the engine
    // notices that in its routine step, so the task completes on the main thread.
    static Task<bool> ToTask(std::shared_ptr<Engine::RoutineHandle> operation);
    // As above; cancelling the context ends the task as cancelled (a cancelled task,
    // not an AsyncCancelException) without stopping the operation.
    static Task<bool> ToTask(std::shared_ptr<Engine::RoutineHandle> operation, AsyncContext ctx);
};

} // namespace Zenvar
