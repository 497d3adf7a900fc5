#pragma once

#include "core/AsyncQueueWorker.h"
#include "platform/tasks/Task.h"

#include <functional>

namespace Zenvar
{

// The worker of the shared function queue: runs the function and returns its task.
struct FunctionWorker : IAsyncQueueWorker<std::function<Task<>()>>
{
    // A coroutine, so that the function (and what it captured) lives until its task ends.
    Task<> DoWork(std::function<Task<>()> work) override { co_await work(); }
};

} // namespace Zenvar
