#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;

// What a scheduled callback learns about its turn (times in milliseconds of the
// engine clock).
struct TimerState
{
    int64_t start = 0;
    int64_t now = 0;
    int64_t deltaTime = 0;
};

// A callback scheduled on an element. It runs on the panel's update while the
// element is in a panel: first after StartingIn, then again every Every interval
// (once when no interval is set), until Until returns true or it is paused.
class ScheduledItem : public std::enable_shared_from_this<ScheduledItem>
{
public:
    ScheduledItem(VisualElement& element, std::function<void(TimerState)> callback);

    VisualElement& Element() const { return _element; }
    ScheduledItem& StartingIn(int64_t delayMs);
    ScheduledItem& Every(int64_t intervalMs);
    ScheduledItem& Until(std::function<bool()> stopCondition);
    ScheduledItem& ForDuration(int64_t durationMs);
    void Resume();
    void Pause();
    void ExecuteLater(int64_t delayMs);
    bool IsActive() const { return _active; }

private:
    friend class VisualElementScheduler;
    // Runs the item when due; returns false once it is finished.
    bool Tick(int64_t nowMs);

    VisualElement& _element;
    std::weak_ptr<VisualElement> _alive; // Resume and ExecuteLater do nothing once the element is gone
    std::function<void(TimerState)> _callback;
    std::function<bool()> _until;
    int64_t _delay = 0;
    int64_t _interval = -1;
    int64_t _duration = -1;
    int64_t _startTime = -1;    // when scheduled or resumed
    int64_t _lastRun = -1;
    int64_t _due = -1;
    bool _active = true;
    bool _once = true;
};

// The scheduler of one element: creates items; the panel runs them.
class VisualElementScheduler
{
public:
    explicit VisualElementScheduler(VisualElement& owner) : _owner(owner) {}

    std::shared_ptr<ScheduledItem> Execute(std::function<void(TimerState)> callback);
    std::shared_ptr<ScheduledItem> Execute(std::function<void()> callback);

    // Runs due items; returns how many ran.
    int Tick(int64_t nowMs);
    bool Empty() const { return _items.empty(); }
    void Remove(const ScheduledItem* item);
    void Readd(std::shared_ptr<ScheduledItem> item);

private:
    VisualElement& _owner;
    std::vector<std::shared_ptr<ScheduledItem>> _items;
};

} // namespace Zenvar::UIElements
