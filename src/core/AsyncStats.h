/*
 * Publishes the async runtime's activity as process-wide profiler counters that share one
 * category. Code elsewhere writes the values, and Reset puts them all back to zero.
 */
#pragma once

#include "core/ProfilerCounter.h"

namespace Zenvar
{

// The async runtime's gauges.
class AsyncStats
{
public:
    static inline const Engine::ProfilerCategory Category{"Async", Engine::ProfilerCategory::ScriptsColor};

    static constexpr const char* ContextCountName = "Async Context";
    static constexpr const char* QueueWaitCountName = "Async Queue Wait";
    static constexpr const char* QueueRunCountName = "Async Queue Run";
    static constexpr const char* CancelCountName = "Async Cancel";

    // The counters are constructed from Category, so it must stay declared above them: these
    // inline statics initialise in declaration order.
    static inline ProfilerCounter ContextCount{Category, ContextCountName};
    static inline ProfilerCounter QueueWaitCount{Category, QueueWaitCountName};
    static inline ProfilerCounter QueueRunCount{Category, QueueRunCountName};
    static inline ProfilerCounter CancelCount{Category, CancelCountName};

    static void Reset()
    {
        QueueWaitCount.SetValue(0);
        QueueRunCount.SetValue(0);
        CancelCount.SetValue(0);
        ContextCount.SetValue(0);
    }
};

} // namespace Zenvar
