#pragma once

#include "core/IModule.h"
#include "core/IPerformanceEnvironment.h"
#include "core/ImageQuality.h"
#include "core/Module.h"
#include "core/PerformanceLevel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar
{

namespace Engine
{
class RoutineHandle;
}

class PerformanceTracker;

// Decides once per frame how often the engine updates and renders. At full speed it
// runs at the display's rate (at most 120); with the battery saver on it drops to the
// low-power pace and rises while a part of the system asks for a level, for the frame of
// the request and the nine after it or while a requirement scope is open. It also
// measures the frame rate for trackers, sets the render scale and, at load, picks the
// memory settings for the memory the app has.
class PerformanceManager final : public Module<PerformanceManager>, public IModule
{
public:
    static constexpr int32_t RequirementFrameThreshold = 10;
    static constexpr int32_t MaxFrameRate = 120;
    static constexpr int32_t FrameRateHistorySize = 120;

    struct FrameRateSettings
    {
        // The divisor of the maximum frame rate.
        int32_t UpdateRate = 1;
        // Render every n-th update.
        int32_t RenderInterval = 1;
        // The lowest rendered rate the non-aggressive saver allows.
        int32_t nonAggressiveMinFPS = 0;
    };

    struct MemorySettings
    {
        std::string Name;
        bool Enabled = true;
        std::string MinimumMemory;
        ImageQuality AvatarWorldRenderQuality = ImageQuality::Standard;
        std::string AssetCacheSize;
        std::string MaxCachedAssetSize;
    };

    // What the editor would set: the five frame-rate entries in level order, the render
    // scales of the three settings and the memory entries.
    struct Configuration
    {
        std::array<FrameRateSettings, 5> frameRates;
        float renderScaleLow = 0.25f;
        float renderScaleMedium = 0.5f;
        float renderScaleHigh = 1.0f;
        std::vector<MemorySettings> memorySettings;

        // Reads {"frameRates": {"LowPower": {...}, ...}, "renderScales": {...}, "memorySettings": [...]}.
        static Configuration Load(const std::string& path);
    };

    static const ClassInfo& StaticClassInfo();

    void Configure(Configuration configuration) { _configuration = std::move(configuration); }
    void SetEnvironment(std::shared_ptr<IPerformanceEnvironment> environment)
    {
        _environment = std::move(environment);
    }

    // The level for this frame and the next nine. LowPower is refused.
    void SetRequirement(PerformanceLevel level);
    // A lower battery-saver level for this frame and the next ten. Aggressive is refused.
    void SetBatterySaverLevel(BatterySaverLevel level);
    // The tweening library's report of the highest priority among its running tweens.
    static void ReportTweenPriority(int32_t priority);
    // Re-reads the battery saver and render scale settings (the settings' change signal).
    void ApplyPerformanceSettings();

    void AddTracker(PerformanceTracker& tracker);
    void RemoveTracker(PerformanceTracker& tracker);

    int32_t CurrentFrameRate() const { return _frameRate; }
    float CurrentFrameRateRatio() const
    {
        return _maxFrameRate > 0 ? static_cast<float>(_frameRate) / static_cast<float>(_maxFrameRate) : 0.0f;
    }
    PerformanceLevel CurrentLevel() const { return _level; }
    bool AllowAntialiasing() const { return _allowAntialiasing; }
    int32_t MaxFrameRateOfDisplay() const { return _maxFrameRate; }
    static bool IsBatterySaverEnabled();
    static void SetIsBatterySaverEnabled(bool enabled);

    // One evaluation, as the per-frame routine runs it.
    void Evaluate();

private:
    friend class PerformanceRequirement;

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    void ApplyMemorySettings();
    void SetRenderScale(int32_t setting);
    static void AddRequirement(PerformanceLevel level, uint64_t& generation);
    static void RemoveRequirement(PerformanceLevel level, uint64_t generation);

    Configuration _configuration;
    std::shared_ptr<IPerformanceEnvironment> _environment;

    std::array<int32_t, FrameRateHistorySize> _frameRateHistory{};
    int32_t _frameRateIndex = 0;
    int32_t _frameRateTotal = 0;
    int32_t _frameRate = 0;
    std::array<int32_t, 5> _lastRequirementFrame{};
    std::array<int32_t, 2> _lastBatterySaverFrame{};
    std::array<FrameRateSettings, 5> _frameRateSettings{};
    bool _hasFrameRateSettings = false;
    PerformanceLevel _level = PerformanceLevel::LowPower;
    int32_t _maxFrameRate = MaxFrameRate;
    std::shared_ptr<Engine::RoutineHandle> _updateRoutine;
    BatterySaverLevel _batterySaverSetting = BatterySaverLevel::None;
    std::vector<PerformanceTracker*> _trackers;
    bool _allowAntialiasing = false;
};

} // namespace Zenvar
