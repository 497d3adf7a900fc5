/*
 * Matches the platform's touch list to one Touch per finger, at most once a frame unless forced. A
 * refresh, begun by the routine or by the first read, feeds the platform's touches to their Touch
 * objects, retires those that got no event and notifies handlers along the way. Retired objects
 * are reused for later fingers, so a Touch pointer should not be kept once its finger is gone.
 */
#include "core/TouchManager.h"

#include "platform/engine/EngineLoop.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/PointerId.h"

#include <algorithm>

namespace Zenvar
{

std::array<Touch*, TouchManager::MaxTouches> TouchManager::s_touchParams{};

TouchManager::TouchManager() = default;

TouchManager::~TouchManager()
{
    // The routine holds a bare pointer to this object, so it must not outlive it.
    if (_updateTouch)
        Engine::EngineLoop::StopRoutine(_updateTouch);
}

Task<> TouchManager::LoadAsync(AsyncContext)
{
    _touches.clear();
    _recycledTouches.clear();
    _primary = nullptr;
    _lastUpdatedFrame = -1;
    // Multi-touch must be on before the first refresh reads the touch list.
    Engine::Input::SetMultiTouchEnabled(true);
    _updateTouch = Engine::EngineLoop::StartRoutine(UpdateTouchRoutine(this));
    co_return;
}

void TouchManager::Unload()
{
    if (_updateTouch)
        Engine::EngineLoop::StopRoutine(_updateTouch);
    _updateTouch.reset();
}

Engine::Routine TouchManager::UpdateTouchRoutine(TouchManager* self)
{
    for (;;)
    {
        self->UpdateImmediately(false);
        // The performance manager's interaction rate is asked for here once that
        // manager exists.
        co_yield nullptr;
    }
}

TouchManager::TouchSegment TouchManager::CurrentTouches()
{
    // Overwrites the one shared array, so an earlier span shows the new contents; touches past the
    // 32nd stay tracked but are left out.
    size_t n = std::min(_touches.size(), s_touchParams.size());
    for (size_t i = 0; i < n; ++i)
        s_touchParams[i] = _touches[i].get();
    return TouchSegment(s_touchParams.data(), n);
}

TouchManager::TouchSegment TouchManager::Touches()
{
    UpdateImmediately(false);
    return CurrentTouches();
}

Touch* TouchManager::PrimaryTouch()
{
    UpdateImmediately(false);
    return _primary;
}

Touch* TouchManager::GetTouch(int touchId)
{
    UpdateImmediately(false);
    for (auto& t : _touches)
        if (t->Id() == touchId)
            return t.get();
    return nullptr;
}

std::pair<bool, Touch*> TouchManager::TryGetTouch(int touchId)
{
    Touch* t = GetTouch(touchId);
    return {t != nullptr, t};
}

int TouchManager::GetAndResetTapCount()
{
    // Does not refresh, so a touch that began this frame counts only once a refresh has seen it.
    int n = _tapCount;
    _tapCount = 0;
    return n;
}

void TouchManager::AddTouchesUpdated(const TouchesUpdatedHandler& handler) { _touchesUpdated.push_back(handler); }

void TouchManager::RemoveTouchesUpdated(const TouchesUpdatedHandler& handler)
{
    // Removes one entry at most; a handler added twice stays registered once.
    auto it = std::find(_touchesUpdated.begin(), _touchesUpdated.end(), handler);
    if (it != _touchesUpdated.end())
        _touchesUpdated.erase(it);
}

Touch& TouchManager::GetOrAddTouch(int id)
{
    for (auto& t : _touches)
        if (t->Id() == id)
            return *t;
    std::unique_ptr<Touch> touch;
    if (!_recycledTouches.empty())
    {
        touch = std::move(_recycledTouches.back());
        _recycledTouches.pop_back();
    }
    else
        touch = std::make_unique<Touch>();
    // Finger ids are the base plus the finger index, so the finger with index 0 is primary.
    bool primary = id == Engine::PointerId::touchPointerIdBase || id == Engine::PointerId::mousePointerId;
    touch->Track(id, primary);
    Touch& ref = *touch;
    _touches.push_back(std::move(touch));
    if (primary)
        _primary = &ref;
    return ref;
}

void TouchManager::UpdateImmediately(bool force)
{
    const int frame = Engine::Time::FrameCount();
    if (!force && _lastUpdatedFrame == frame)
        return;
    // Set before the work, so a handler that reads the touches during the refresh returns early
    // here and does not start it again.
    _lastUpdatedFrame = frame;

    for (const auto& platformTouch : Engine::Input::Touches())
    {
        if (platformTouch.phase == Engine::TouchPhase::Began)
            ++_tapCount;
        int id = Engine::PointerId::touchPointerIdBase + platformTouch.fingerIndex;
        Touch& touch = GetOrAddTouch(id);
        OnTouchEvent(touch, platformTouch.phase, platformTouch.time, platformTouch.position);
    }

    // Runs backwards because erasing shifts only the entries already visited.
    for (size_t i = _touches.size(); i-- > 0;)
    {
        Touch* touch = _touches[i].get();
        if (touch->WasUpdated())
            continue;
        // Gone from the platform's list: announced as cancelled while still tracked,
        // unless it already ended.
        if (!touch->IsDone())
        {
            touch->Cancel();
            SendTouchesUpdated(true);
        }
        // Cleared only after the handlers have run, so they still receive the primary touch.
        if (touch == _primary)
            _primary = nullptr;
        _recycledTouches.push_back(std::move(_touches[i]));
        _touches.erase(_touches.begin() + static_cast<std::ptrdiff_t>(i));
    }
    SendTouchesUpdated(false);
}

void TouchManager::OnTouchEvent(Touch& touch, Engine::TouchPhase phase, double time, Engine::Vector2 screenPosition)
{
    // Seconds against milliseconds: only a repeated phase at time 0 is ever skipped.
    if (time == static_cast<double>(touch.Timestamp()) && phase == touch.Phase())
        return;
    auto before = touch.Phase();
    touch.AddEvent(phase, time, screenPosition);
    // A change of phase is sent at once. Otherwise the frame mark is taken back so that the
    // refresh's closing send goes out: if finger A begins and finger B, next in the list, only
    // moves, handlers are called for A and then again with B's new position.
    if (phase != before)
        SendTouchesUpdated(true);
    else
        _touchesUpdatedFrame = -1;
}

void TouchManager::SendTouchesUpdated(bool force)
{
    const int frame = Engine::Time::FrameCount();
    if (!force && _touchesUpdatedFrame == frame)
        return;
    _touchesUpdatedFrame = frame;
    if (_touchesUpdated.empty())
        return;
    auto touches = CurrentTouches();
    // Copied so that a handler may add or remove handlers while the loop runs; one removed now is
    // still called in this round.
    auto handlers = _touchesUpdated;
    for (auto& h : handlers)
        h(_primary, touches);
}

} // namespace Zenvar
