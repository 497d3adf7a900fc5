#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "core/Touch.h"
#include "platform/base/Delegate.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Zenvar
{

namespace Engine
{
class RoutineHandle;
class Routine;
} // namespace Engine

// Turns the platform's per-frame touch list into long-lived touches, one per finger,
// refreshed at most once per frame (on the first read, or by its own routine), and
// tells its listener, the gesture manager, of every phase change at once and at least
// once in every refreshed frame.
class TouchManager final : public Module<TouchManager>, public IModule
{
public:
    static constexpr int MaxTouches = 32;
    using TouchSegment = std::span<Touch* const>;
    using TouchesUpdatedHandler = Delegate<void(Touch* primary, TouchSegment touches)>;

    TouchManager();
    ~TouchManager() override;

    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;

    // Refreshes, then the first min(count, 32) tracked touches; valid until the next read.
    TouchSegment Touches();
    // Refreshes, then the primary touch while it is tracked.
    Touch* PrimaryTouch();
    // The number of tracked touches, without a refresh.
    int Count() const { return static_cast<int>(_touches.size()); }
    Touch* GetTouch(int touchId);
    std::pair<bool, Touch*> TryGetTouch(int touchId);
    int GetAndResetTapCount();

    void UpdateImmediately(bool force);

    void AddTouchesUpdated(const TouchesUpdatedHandler& handler);
    void RemoveTouchesUpdated(const TouchesUpdatedHandler& handler);

private:
    static Engine::Routine UpdateTouchRoutine(TouchManager* self);
    Touch& GetOrAddTouch(int id);
    void OnTouchEvent(Touch& touch, Engine::TouchPhase phase, double time, Engine::Vector2 screenPosition);
    void SendTouchesUpdated(bool force);
    TouchSegment CurrentTouches();

    static std::array<Touch*, MaxTouches> s_touchParams;

    Touch* _primary = nullptr;
    std::vector<std::unique_ptr<Touch>> _touches;
    std::vector<std::unique_ptr<Touch>> _recycledTouches;
    std::shared_ptr<Engine::RoutineHandle> _updateTouch;
    int32_t _lastUpdatedFrame = -1;
    int32_t _touchesUpdatedFrame = -1;
    std::vector<TouchesUpdatedHandler> _touchesUpdated;
    int32_t _tapCount = 0;
};

} // namespace Zenvar
