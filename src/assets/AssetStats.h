#pragma once

#include "core/ProfilerCounter.h"

namespace Zenvar::Assets
{

// The asset core's gauges. "Loading" counts loads in progress (waiting ones
// included), "Wait For Load" callers waiting for another caller's load; the other
// four are only ever reset.
class AssetStats
{
public:
    static inline const Engine::ProfilerCategory Category{"Asset", 0};

    static inline ProfilerCounter TotalSize{Category, "Total Size"};
    static inline ProfilerCounter TotalRefs{Category, "Total Refs"};
    static inline ProfilerCounter CacheSize{Category, "Cache Size"};
    static inline ProfilerCounter CacheRefs{Category, "Cache Refs"};
    static inline ProfilerCounter Loading{Category, "Loading"};
    static inline ProfilerCounter WaitForLoad{Category, "Wait For Load"};

    static void Reset()
    {
        TotalSize.SetValue(0);
        TotalRefs.SetValue(0);
        CacheSize.SetValue(0);
        CacheRefs.SetValue(0);
        Loading.SetValue(0);
        WaitForLoad.SetValue(0);
    }
};

} // namespace Zenvar::Assets
