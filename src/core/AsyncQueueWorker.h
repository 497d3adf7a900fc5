#pragma once

#include "platform/tasks/Task.h"

namespace Zenvar
{

// A worker object of a work queue. Initialize and Shutdown run once each, when the
// queue's dispatcher starts and ends.
template <class TWork> class IAsyncQueueWorker
{
public:
    virtual ~IAsyncQueueWorker() = default;
    virtual void Initialize() {}
    virtual Task<> DoWork(TWork work) = 0;
    virtual void Shutdown() {}
};

} // namespace Zenvar
