/*
 * Decides the engine's update and render pace, and holds the scope and tracker types that work
 * with that decision. LoadAsync prepares the settings and starts a routine that calls Evaluate,
 * which measures the frame rate, feeds the trackers and sets the engine's target rate and render
 * interval. Requests reach Evaluate either as frame numbers stamped by SetRequirement and
 * SetBatterySaverLevel, or as counts kept while a PerformanceRequirement is held. Counts and load
 * generation sit under one mutex, so scopes can come and go on other threads.
 */
#include "core/PerformanceManager.h"

#include "core/CoreExceptions.h"
#include "core/CrashManager.h"
#include "core/IntExtensions.h"
#include "core/PerformanceRequirement.h"
#include "core/PerformanceTracker.h"
#include "core/StringExtensions.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <mutex>

namespace Zenvar
{

namespace
{

// The requirement counts and the registered trackers, shared with scopes and trackers
// that may live on other threads; the loaded instance and its generation are read here too.
struct Book
{
    // Also guards the manager's _trackers in AddTracker, RemoveTracker, Evaluate and Unload. It is
    // not recursive, so code that runs under it must not call back into those methods.
    std::mutex lock;
    std::array<int32_t, 5> requirementCount{};
    PerformanceManager* loaded = nullptr;
    // Rises by one at each load, so the first loaded generation is 1 and 0 is left to mean a scope
    // that was not counted.
    uint64_t generation = 0;
};

Book& B()
{
    static Book b;
    return b;
}

std::atomic<bool> s_batterySaverEnabled{true};

// The environment used when the application hands none over: the engine's own memory
// figure, the battery saver off and the high render scale; settings outside are left alone.
class EngineEnvironment final : public IPerformanceEnvironment
{
public:
    bool BatterySaverSetting() const override { return false; }
    int32_t RenderScaleSetting() const override { return 2; }
    uint64_t AvailableMemory() const override { return Engine::SystemInfo::AvailableMemory(); }
    void SetAssetCacheSize(int32_t) override {}
    void SetMaxCachedAssetSize(int32_t) override {}
    void SetAvatarWorldRenderQuality(ImageQuality) override {}
    void SetRenderScale(float) override {}
};

// The setters take 32-bit sizes, so large values saturate instead of wrapping: 4 GiB (4294967296)
// becomes 2147483647, and a negative size becomes 0.
int32_t ToInt32(int64_t bytes)
{
    return static_cast<int32_t>(std::clamp<int64_t>(bytes, 0, std::numeric_limits<int32_t>::max()));
}

const char* RenderScaleName(int32_t setting)
{
    switch (setting)
    {
    case 0:
        return "Low";
    case 1:
        return "Medium";
    case 2:
        return "High";
    default:
        return "Unknown";
    }
}

ImageQuality ParseQuality(const std::string& name)
{
    static const std::pair<const char*, ImageQuality> names[] = {
        {"Minimal", ImageQuality::Minimal},   {"Low", ImageQuality::Low},
        {"Standard", ImageQuality::Standard}, {"High", ImageQuality::High},
        {"Ultra", ImageQuality::Ultra},       {"Max", ImageQuality::Max}};
    for (auto& [text, value] : names)
        if (name == text)
            return value;
    throw InvalidOperationException("Unknown image quality in the performance configuration: " + name);
}

} // namespace

const ClassInfo& PerformanceManager::StaticClassInfo()
{
    static const ClassInfo info = ClassInfo::Make<PerformanceManager>(&GenericClassInfo());
    return info;
}

// Absent sections, levels and fields fall back to defaults. Frame-rate numbers are taken as they
// stand; LoadAsync raises those below 1.
PerformanceManager::Configuration PerformanceManager::Configuration::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw InvalidOperationException("The performance configuration cannot be read: " + path);
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw InvalidOperationException("The performance configuration is not valid JSON: " + path);
    Configuration c;
    // The order must follow PerformanceLevel, since the position in this list becomes the index
    // into frameRates.
    static const char* levels[] = {"LowPower", "Animation", "Interaction", "Loading", "CriticalAnimation"};
    const auto& rates = json.value("frameRates", nlohmann::json::object());
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& entry = rates.value(levels[i], nlohmann::json::object());
        c.frameRates[i].UpdateRate = entry.value("UpdateRate", 1);
        c.frameRates[i].RenderInterval = entry.value("RenderInterval", 1);
        c.frameRates[i].nonAggressiveMinFPS = entry.value("nonAggressiveMinFPS", 0);
    }
    const auto& scales = json.value("renderScales", nlohmann::json::object());
    c.renderScaleLow = scales.value("Low", c.renderScaleLow);
    c.renderScaleMedium = scales.value("Medium", c.renderScaleMedium);
    c.renderScaleHigh = scales.value("High", c.renderScaleHigh);
    for (const auto& entry : json.value("memorySettings", nlohmann::json::array()))
    {
        MemorySettings m;
        m.Name = entry.value("Name", "");
        m.Enabled = entry.value("Enabled", true);
        m.MinimumMemory = entry.value("MinimumMemory", "");
        m.AvatarWorldRenderQuality = ParseQuality(entry.value("AvatarWorldRenderQuality", "Standard"));
        m.AssetCacheSize = entry.value("AssetCacheSize", "");
        m.MaxCachedAssetSize = entry.value("MaxCachedAssetSize", "");
        c.memorySettings.push_back(std::move(m));
    }
    return c;
}

bool PerformanceManager::IsBatterySaverEnabled()
{
    return s_batterySaverEnabled.load();
}

void PerformanceManager::SetIsBatterySaverEnabled(bool enabled)
{
    s_batterySaverEnabled.store(enabled);
}

Task<> PerformanceManager::LoadAsync(AsyncContext)
{
    // ApplyMemorySettings uses the environment without a null check, so a default has to be in
    // place before it runs.
    if (!_environment)
        _environment = std::make_shared<EngineEnvironment>();
    _trackers.clear();
    // The display's rate (a ratio of two integers, truncated) when it is a usable one.
    Engine::Resolution resolution = Engine::Screen::CurrentResolution();
    // For example, 60000/1001 truncates to 59. A zero denominator gives 0, which the range test
    // below rejects just as it rejects 144; both end as 120.
    int32_t refresh =
        resolution.refreshRateDenominator
            ? static_cast<int32_t>(resolution.refreshRateNumerator / resolution.refreshRateDenominator)
            : 0;
    _maxFrameRate = refresh >= 1 && refresh <= MaxFrameRate ? refresh : MaxFrameRate;
    Engine::EngineLoop::SetVSyncCount(0);
    Engine::EngineLoop::SetTargetFrameRate(_maxFrameRate);
    _lastBatterySaverFrame.fill(0);
    _lastRequirementFrame.fill(0);
    // The running total is the sum of the history slots, so history, index and total must be reset
    // together.
    _frameRateHistory.fill(0);
    _frameRateIndex = _frameRateTotal = _frameRate = 0;
    {
        // Clearing the counts and raising the generation under one lock makes scopes from an
        // earlier load stale: when they end, RemoveRequirement sees another generation and leaves
        // the new counts alone.
        auto& b = B();
        std::lock_guard lock(b.lock);
        b.requirementCount.fill(0);
        b.loaded = this;
        ++b.generation;
    }
    _frameRateSettings = _configuration.frameRates;
    for (auto& entry : _frameRateSettings)
    {
        // Each is a divisor or an interval: a value below 1 would divide by zero, so each
        // such value becomes 1 on its own.
        if (entry.UpdateRate < 1)
            entry.UpdateRate = 1;
        if (entry.RenderInterval < 1)
            entry.RenderInterval = 1;
    }
    // Until this is set, Evaluate measures the frame rate but leaves the engine's pacing alone.
    _hasFrameRateSettings = true;
    ApplyMemorySettings();
    // The manager is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda while the routine
    // still runs.
    _updateRoutine = Engine::EngineLoop::StartRoutine(
        [](PerformanceManager* self) -> Engine::Routine
        {
            while (true)
            {
                self->Evaluate();
                co_yield nullptr;
            }
        }(this));
    _allowAntialiasing = false;
    ApplyPerformanceSettings();
    co_return;
}

void PerformanceManager::Unload()
{
    {
        auto& b = B();
        std::lock_guard lock(b.lock);
        if (!_trackers.empty())
            Engine::Debug::LogWarning(std::to_string(_trackers.size()) + " performance trackers leaked");
        _trackers.clear();
        // Another instance may already have loaded and taken this slot, and its scopes must go on
        // counting.
        if (b.loaded == this)
            b.loaded = nullptr;
    }
    Engine::EngineLoop::StopRoutine(_updateRoutine);
    _updateRoutine.reset();
    _hasFrameRateSettings = false;
}

void PerformanceManager::ApplyPerformanceSettings()
{
    bool saver = _environment && _environment->BatterySaverSetting();
    // The setting yields only Aggressive or None; Low comes about in Evaluate after a recent
    // SetBatterySaverLevel call.
    _batterySaverSetting = saver ? BatterySaverLevel::Aggressive : BatterySaverLevel::None;
    int32_t scale = _environment ? _environment->RenderScaleSetting() : 2;
    SetRenderScale(scale);
    CrashManager::SetMetaData("battery_saver", saver);
    CrashManager::SetMetaData("render_scale", RenderScaleName(scale));
}

void PerformanceManager::SetRenderScale(int32_t setting)
{
    float value = 1.0f;
    switch (setting)
    {
    case 0:
        value = _configuration.renderScaleLow;
        break;
    case 1:
        value = _configuration.renderScaleMedium;
        break;
    case 2:
        value = _configuration.renderScaleHigh;
        break;
    default:
        break;
    }
    if (_environment)
        _environment->SetRenderScale(value);
}

// Picks one entry by the memory available: with minimums of 1, 2 and 4 GiB and 3 GiB available,
// the 2 GiB entry wins. If none fits, the environment is left unchanged.
void PerformanceManager::ApplyMemorySettings()
{
    uint64_t available = _environment->AvailableMemory();
    const MemorySettings* chosen = nullptr;
    int64_t chosenMinimum = -1;
    for (auto& entry : _configuration.memorySettings)
    {
        if (!entry.Enabled)
            continue;
        auto minimum = StringExtensions::TryParseSizeInBytes(entry.MinimumMemory);
        if (!minimum)
        {
            Engine::Debug::LogWarning("Invalid memory size: " + entry.MinimumMemory);
            continue;
        }
        // The largest minimum within what is available; on equal minimums the later entry.
        if (static_cast<uint64_t>(*minimum) <= available && *minimum >= chosenMinimum)
        {
            chosen = &entry;
            chosenMinimum = *minimum;
        }
    }
    if (!chosen)
        return;
    Engine::Debug::Log("PerformanceManager: " + chosen->Name + " memory settings applied.  (" +
                       IntExtensions::ToSizeInBytes(available) + ")");
    if (auto size = StringExtensions::TryParseSizeInBytes(chosen->AssetCacheSize))
        _environment->SetAssetCacheSize(ToInt32(*size));
    if (auto size = StringExtensions::TryParseSizeInBytes(chosen->MaxCachedAssetSize))
        _environment->SetMaxCachedAssetSize(ToInt32(*size));
    _environment->SetAvatarWorldRenderQuality(chosen->AvatarWorldRenderQuality);
}

void PerformanceManager::SetRequirement(PerformanceLevel level)
{
    if (level == PerformanceLevel::LowPower)
        throw NotSupportedException("Cannot set the requirement to low power");
    auto index = static_cast<int32_t>(level);
    if (index < 0 || index > 4)
        throw ArgumentOutOfRangeException(
            "Specified argument was out of the range of valid values. (Parameter 'level')");
    _lastRequirementFrame[static_cast<size_t>(index)] = Engine::Time::FrameCount();
}

void PerformanceManager::SetBatterySaverLevel(BatterySaverLevel level)
{
    auto index = static_cast<int32_t>(level);
    // _lastBatterySaverFrame has slots for None and Low only, so Aggressive would index past its
    // end.
    if (index < 0 || index > 1)
        throw ArgumentOutOfRangeException(
            "Specified argument was out of the range of valid values. (Parameter 'level')");
    _lastBatterySaverFrame[static_cast<size_t>(index)] = Engine::Time::FrameCount();
}

void PerformanceManager::ReportTweenPriority(int32_t priority)
{
    // Priorities are levels; 0 asks for nothing, and values outside the levels are not ones.
    if (priority < 1 || priority > 4)
        return;
    if (PerformanceManager* manager = Instance())
        manager->SetRequirement(static_cast<PerformanceLevel>(priority));
}

void PerformanceManager::AddTracker(PerformanceTracker& tracker)
{
    std::lock_guard lock(B().lock);
    if (std::find(_trackers.begin(), _trackers.end(), &tracker) == _trackers.end())
        _trackers.push_back(&tracker);
}

// Once this returns, Evaluate can no longer reach the tracker through the list, because it walks
// the list under the same lock. A tracker must therefore be removed before its memory goes.
void PerformanceManager::RemoveTracker(PerformanceTracker& tracker)
{
    std::lock_guard lock(B().lock);
    std::erase(_trackers, &tracker);
}

// With no manager loaded nothing is counted and the caller's generation stays as it was, 0 for a
// new scope. A LowPower scope is counted in slot 0, which Evaluate does not read.
void PerformanceManager::AddRequirement(PerformanceLevel level, uint64_t& generation)
{
    auto& b = B();
    std::lock_guard lock(b.lock);
    if (!b.loaded)
        return;
    ++b.requirementCount[static_cast<size_t>(level)];
    generation = b.generation;
}

void PerformanceManager::RemoveRequirement(PerformanceLevel level, uint64_t generation)
{
    auto& b = B();
    std::lock_guard lock(b.lock);
    // Only the instance the scope was counted in; never below zero.
    if (!b.loaded || generation != b.generation)
        return;
    auto& count = b.requirementCount[static_cast<size_t>(level)];
    if (count > 0)
        --count;
}

void PerformanceManager::Evaluate()
{
    int32_t frame = Engine::Time::FrameCount();
    float t = Engine::Time::UnscaledDeltaTime();
    if (t > 0)
    {
        // The cap keeps the cast in range for tiny time steps: 1e6 fits an int32_t, and so does
        // the sum of 120 such rates.
        int32_t rate = static_cast<int32_t>(std::min(1.0f / t, 1e6f));
        // Swapping the oldest rate for the newest keeps the total right without summing the ring
        // each frame. Unfilled slots count as 0, so after the first 60 frames at 60 the figure is
        // 3600 / 120 = 30.
        _frameRateTotal += rate - _frameRateHistory[static_cast<size_t>(_frameRateIndex)];
        _frameRateHistory[static_cast<size_t>(_frameRateIndex)] = rate;
        _frameRateIndex = (_frameRateIndex + 1) % FrameRateHistorySize;
        _frameRate = std::clamp(_frameRateTotal / FrameRateHistorySize, 0, MaxFrameRate);
        std::lock_guard lock(B().lock);
        for (PerformanceTracker* tracker : _trackers)
            tracker->AddFrame(_frameRate);
    }
    if (!_hasFrameRateSettings)
        return;

    // Walks down from the setting, so the lowest recently requested level wins: Aggressive with
    // Low asked for 10 frames ago becomes Low, and a recent None as well makes it None. When the
    // setting is None the loop does not run.
    int32_t b = static_cast<int32_t>(_batterySaverSetting);
    for (int32_t i = b - 1; i >= 0; --i)
        if (frame - _lastBatterySaverFrame[static_cast<size_t>(i)] <= RequirementFrameThreshold)
            b = i;

    // g is the target update rate and c the render interval, so the engine is asked to draw about
    // g / c frames per second.
    int32_t g;
    int32_t c;
    if (b == static_cast<int32_t>(BatterySaverLevel::None) || !IsBatterySaverEnabled())
    {
        g = _maxFrameRate;
        c = _frameRateSettings[static_cast<size_t>(PerformanceLevel::Interaction)].RenderInterval;
        _level = PerformanceLevel::Interaction;
    }
    else
    {
        const auto& low = _frameRateSettings[0];
        c = low.RenderInterval;
        g = _maxFrameRate / low.UpdateRate;
        int32_t m = low.nonAggressiveMinFPS;
        {
            std::lock_guard lock(B().lock);
            // Each active level can only speed up the low-power pace: the smallest interval, the
            // highest rate and the highest floor win. At a maximum of 120, a base of 30 updates
            // with interval 2 and an active entry with UpdateRate 2 and interval 1 give 60 and 1.
            for (size_t j = 1; j < 5; ++j)
            {
                bool active = B().requirementCount[j] > 0 ||
                              frame - _lastRequirementFrame[j] < RequirementFrameThreshold;
                if (!active)
                    continue;
                const auto& entry = _frameRateSettings[j];
                c = std::min(c, entry.RenderInterval);
                g = std::max(g, _maxFrameRate / entry.UpdateRate);
                m = std::max(m, entry.nonAggressiveMinFPS);
                _level = static_cast<PerformanceLevel>(j);
            }
        }
        // Under the Low saver the drawn rate g / c is brought up to the floor m. With g = 60, c =
        // 4 and m = 30, 15 is too low; c drops to 2, where 60 / 2 = 30, and g stays 2 * 30 = 60.
        // With g = 30, c = 1 and m = 45 the interval cannot shrink, so g rises to 45.
        if (b == static_cast<int32_t>(BatterySaverLevel::Low) && g / c < m)
        {
            while (c >= 2 && g / c < m)
                --c;
            g = c * m;
        }
    }
    if (g != Engine::EngineLoop::TargetFrameRate())
        Engine::EngineLoop::SetTargetFrameRate(g);
    Engine::EngineLoop::SetRenderFrameInterval(c);
}

PerformanceRequirement::PerformanceRequirement(PerformanceLevel level) : _level(level)
{
    PerformanceManager::AddRequirement(level, _generation);
}

// Clearing the source's level leaves one object to give the count back; otherwise both destructors
// would release it.
PerformanceRequirement::PerformanceRequirement(PerformanceRequirement&& other) noexcept
    : _level(other._level), _generation(other._generation)
{
    other._level.reset();
}

PerformanceRequirement& PerformanceRequirement::operator=(PerformanceRequirement&& other) noexcept
{
    if (this != &other)
    {
        Dispose();
        _level = other._level;
        _generation = other._generation;
        other._level.reset();
    }
    return *this;
}

void PerformanceRequirement::Dispose()
{
    if (_level)
    {
        // A scope that was not counted (no manager at its making) has generation 0.
        if (_generation != 0)
            PerformanceManager::RemoveRequirement(*_level, _generation);
        _level.reset();
    }
}

// A tracker made while no manager is loaded is not registered later by itself, so its figures stay
// 0 unless AddTracker or AddFrame is called for it.
PerformanceTracker::PerformanceTracker()
{
    if (PerformanceManager* manager = PerformanceManager::Instance())
        manager->AddTracker(*this);
}

PerformanceTracker::~PerformanceTracker()
{
    Dispose();
}

void PerformanceTracker::Dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (PerformanceManager* manager = PerformanceManager::Instance())
        manager->RemoveTracker(*this);
}

void PerformanceTracker::AddFrame(int32_t frameRate)
{
    _totalFrameRate += frameRate;
    _totalFrames += 1;
    // A minimum of 0 stands for no value yet; without that test the first frame could not replace
    // it. Rates of 60 and then 45 give minimum 45, maximum 60 and average 105 / 2 = 52.
    if (_minFrameRate == 0 || _minFrameRate > frameRate)
        _minFrameRate = frameRate;
    _maxFrameRate = std::max(_maxFrameRate, frameRate);
    _avgFrameRate = _totalFrameRate / _totalFrames;
}

void PerformanceTracker::Reset()
{
    _minFrameRate = _maxFrameRate = _avgFrameRate = _totalFrameRate = _totalFrames = 0;
}

} // namespace Zenvar
