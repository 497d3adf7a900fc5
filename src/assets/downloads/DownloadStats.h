#pragma once

#include "core/ProfilerCounter.h"

namespace Zenvar::Downloads
{

// The download queue's and requests' gauges.
class DownloadStats
{
public:
    static inline const Engine::ProfilerCategory Category{"Download", 0};

    // Given to the queue: items waiting for a worker, and items running.
    static inline ProfilerCounter QueueWaitCount{Category, "Queue Wait"};
    static inline ProfilerCounter QueueRunCount{Category, "Queue Run"};
    // The number of downloads in flight.
    static inline ProfilerCounter DownloadCount{Category, "Download"};
    // Callers waiting on another caller's download of the same URL.
    static inline ProfilerCounter WaitCount{Category, "Wait"};
    static inline ProfilerCounter HttpRequests{Category, "Http Requests"};

    static void Reset()
    {
        QueueWaitCount.SetValue(0);
        QueueRunCount.SetValue(0);
        DownloadCount.SetValue(0);
        WaitCount.SetValue(0);
        HttpRequests.SetValue(0);
    }
};

} // namespace Zenvar::Downloads
