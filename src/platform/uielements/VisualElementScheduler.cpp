/*
 * Runs callbacks on a UI element at chosen times, using millisecond readings of the engine clock.
 * Execute stores a new item in the element's list and registers the scheduler with the panel, if
 * there is one; the chained setters then adjust the item's timing. On each scheduler Tick, active
 * items check their stop conditions and due time, and inactive ones are dropped from the list.
 * Resume and ExecuteLater reactivate an item and put it back through Readd.
 */
#include "platform/uielements/VisualElementScheduler.h"

#include "platform/tasks/Clock.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/VisualElement.h"

#include <algorithm>
#include <chrono>

namespace Zenvar::UIElements
{

namespace
{
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Now()).count();
}
} // namespace

// The element must already be owned by a shared_ptr; otherwise _alive stays empty and a dropped
// item cannot be put back.
ScheduledItem::ScheduledItem(VisualElement& element, std::function<void(TimerState)> callback)
    : _element(element), _alive(element.weak_from_this()), _callback(std::move(callback)), _startTime(NowMs())
{
    _due = _startTime;
}

ScheduledItem& ScheduledItem::StartingIn(int64_t delayMs)
{
    _delay = std::max<int64_t>(0, delayMs);
    _due = _startTime + _delay;
    return *this;
}

ScheduledItem& ScheduledItem::Every(int64_t intervalMs)
{
    _interval = std::max<int64_t>(0, intervalMs);
    _once = false;
    return *this;
}

ScheduledItem& ScheduledItem::Until(std::function<bool()> stopCondition)
{
    _until = std::move(stopCondition);
    _once = false;
    // Without an earlier Every, the item becomes due again on the next tick.
    if (_interval < 0)
        _interval = 0;
    return *this;
}

ScheduledItem& ScheduledItem::ForDuration(int64_t durationMs)
{
    _duration = durationMs;
    return *this;
}

void ScheduledItem::Resume()
{
    if (_active)
        return;
    _active = true;
    _startTime = NowMs();
    _due = _startTime + _delay;
    // Makes the next deltaTime count from this resume, not from the run before the pause.
    _lastRun = -1;
    if (_alive.lock())
        _element.Schedule().Readd(shared_from_this());
}

void ScheduledItem::Pause() { _active = false; }

void ScheduledItem::ExecuteLater(int64_t delayMs)
{
    _due = NowMs() + std::max<int64_t>(0, delayMs);
    if (!_active && _alive.lock())
    {
        _active = true;
        _element.Schedule().Readd(shared_from_this());
    }
}

bool ScheduledItem::Tick(int64_t now)
{
    if (!_active)
        return true;
    // Tested before the due time, so it can end the item before its first run.
    if (_until && _until())
    {
        _active = false;
        return false;
    }
    // With a delay of 200 and a duration of 1000, the item ends once more than 1200 ms have passed
    // since the start.
    if (_duration >= 0 && now - _startTime > _delay + _duration)
    {
        _active = false;
        return false;
    }
    if (now < _due)
        return true;
    TimerState state{_startTime, now, _lastRun < 0 ? now - _startTime : now - _lastRun};
    _lastRun = now;
    _callback(state);
    if (_once)
    {
        _active = false;
        return false;
    }
    // Counted from the actual run, so late ticks are not caught up: interval 100, run at 1030,
    // next due at 1130.
    _due = now + _interval;
    return _active;
}

std::shared_ptr<ScheduledItem> VisualElementScheduler::Execute(std::function<void(TimerState)> callback)
{
    auto item = std::make_shared<ScheduledItem>(_owner, std::move(callback));
    _items.push_back(item);
    if (auto* panel = _owner.GetPanel())
        panel->RegisterScheduler(_owner);
    return item;
}

std::shared_ptr<ScheduledItem> VisualElementScheduler::Execute(std::function<void()> callback)
{
    return Execute([cb = std::move(callback)](TimerState) { cb(); });
}

void VisualElementScheduler::Remove(const ScheduledItem* item)
{
    std::erase_if(_items, [&](auto& i) { return i.get() == item; });
}

void VisualElementScheduler::Readd(std::shared_ptr<ScheduledItem> item)
{
    // An item paused and resumed between ticks is still listed; a second entry would tick it
    // twice.
    if (std::find(_items.begin(), _items.end(), item) == _items.end())
        _items.push_back(std::move(item));
    if (auto* panel = _owner.GetPanel())
        panel->RegisterScheduler(_owner);
}

int VisualElementScheduler::Tick(int64_t nowMs)
{
    int ran = 0;
    // Items added while ticking wait for the next turn.
    auto items = _items;
    for (auto& item : items)
    {
        if (!item->_active)
            continue;
        auto before = item->_lastRun;
        item->Tick(nowMs);
        if (item->_lastRun != before)
            ++ran;
    }
    // Finished and paused items leave the list; Resume puts them back.
    std::erase_if(_items, [](auto& i) { return !i->_active; });
    return ran;
}

} // namespace Zenvar::UIElements
