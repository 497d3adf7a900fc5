/*
 * Holds the profiler categories and counters as static members, so any code can update them
 * without an instance. Being inline, each is a single object shared by every source file that
 * includes the header. The categories are built first and then passed to the counters grouped
 * under them.
 */
#pragma once

#include "core/ProfilerCounter.h"
#include "platform/engine/Profiler.h"

namespace Zenvar
{

// The game's own profiler categories and gauges.
class GameStats
{
public:
    // The categories must stay above the counters, because static members are initialised in order
    // of declaration and the counters' constructors take them as arguments.
    static inline const Engine::ProfilerCategory GameCategory{"Game", Engine::ProfilerCategory::ScriptsColor};
    static inline const Engine::ProfilerCategory NetworkCategory{"Network", Engine::ProfilerCategory::ScriptsColor};
    static inline const Engine::ProfilerCategory SignalCategory{"Signal", Engine::ProfilerCategory::ScriptsColor};
    static inline const Engine::ProfilerCategory UICategory{"UI", Engine::ProfilerCategory::ScriptsColor};

    static inline Engine::ProfilerCounterValue NetworkWebRequestCount{NetworkCategory, "Web Requests"};
    static inline Engine::ProfilerCounterValue SignalDispatchHandlerCount{SignalCategory, "Dispatch Handlers"};

    // These names are compile-time constants, so they are ready before any counter is constructed
    // and can be used without touching the counter itself.
    static constexpr const char* ImageProviderCountName = "Image Providers";
    static constexpr const char* CharacterAssetLoadCountName = "Character Assets Loading";
    static constexpr const char* CharacterImageLoadCountName = "Character Images Loading";
    static constexpr const char* ClothingAssetsLoadingCountName = "Clothing Assets Loading";
    static constexpr const char* CharacterImageLoadClothingAssetsCountName = "Character Image LoadClothingAssets";

    static inline ProfilerCounter ImageProviderCount{GameCategory, ImageProviderCountName};
    static inline ProfilerCounter CharacterAssetLoadCount{GameCategory, CharacterAssetLoadCountName};
    static inline ProfilerCounter CharacterImageLoadCount{GameCategory, CharacterImageLoadCountName};
    static inline ProfilerCounter ClothingAssetsLoadingCount{GameCategory, ClothingAssetsLoadingCountName};
    static inline ProfilerCounter CharacterImageLoadClothingAssetsCount{GameCategory,
                                                                        CharacterImageLoadClothingAssetsCountName};

    // Zeroes the five ProfilerCounter gauges only; the web request and dispatch handler values
    // keep their contents. A new ProfilerCounter has to be added here by hand to be cleared with
    // the rest.
    static void Reset()
    {
        CharacterImageLoadClothingAssetsCount.SetValue(0);
        ClothingAssetsLoadingCount.SetValue(0);
        CharacterAssetLoadCount.SetValue(0);
        CharacterImageLoadCount.SetValue(0);
        ImageProviderCount.SetValue(0);
    }
};

} // namespace Zenvar
