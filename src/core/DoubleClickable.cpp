/*
 * Turns presses on the target into single or double click events. Each first press records its
 * time and starts a delayed task that sends the single click; a second press in time sends the
 * double click and cancels that task.
 */
#include "core/DoubleClickable.h"

#include "core/Async.h"
#include "core/PressGesture.h"
#include "platform/engine/Time.h"

#include <limits>

namespace Zenvar
{

// The lowest double as last click time means the first press can never look like a second one.
DoubleClickable::DoubleClickable(double maxDelay)
    : _pressGesture(std::make_shared<GestureRecognizer>(false)), _lastClickTime(std::numeric_limits<double>::lowest()),
      _maxDelay(maxDelay), _onPress(this, &DoubleClickable::OnPress), _self(std::make_shared<DoubleClickable*>(this))
{
    _pressGesture->Add(std::make_shared<PressGesture>());
}

DoubleClickable::~DoubleClickable()
{
    *_self = nullptr;
    AsyncContext::Cancel(_singleClickContext);
}

void DoubleClickable::RegisterCallbacksOnTarget()
{
    Target()->AddManipulator(_pressGesture);
    Target()->RegisterCallback<PressEvent>(_onPress);
}

void DoubleClickable::UnregisterCallbacksFromTarget()
{
    Target()->RemoveManipulator(_pressGesture.get());
    Target()->UnregisterCallback<PressEvent>(_onPress);
}

template <class T> void DoubleClickable::SendClick()
{
    if (auto* target = Target())
    {
        auto e = T::GetPooled();
        target->SendEvent(*e);
    }
    // Forgetting the press makes a third quick one start a new sequence: with a 0.25 second delay,
    // presses at 10.0, 10.2 and 10.3 give one double click and a new pending single.
    _lastClickTime = std::numeric_limits<double>::lowest();
    AsyncContext::Cancel(_singleClickContext);
}

void DoubleClickable::OnPress(PressEvent& e)
{
    const double now = Engine::Time::RealtimeSinceStartup();
    if (now < _lastClickTime + _maxDelay)
    {
        SendClick<DoubleClickEvent>();
        e.StopImmediatePropagation();
        return;
    }
    _lastClickTime = now;
    const int delay = static_cast<int>(_maxDelay * 1000);
    // The task holds only a weak reference, so it neither keeps the shared pointer alive nor
    // touches a destroyed object.
    std::weak_ptr<DoubleClickable*> self = _self;
    _singleClickContext = Async::Run([self, delay](AsyncContext ctx) -> Task<> {
        co_await ctx.Delay(delay);
        auto alive = self.lock();
        if (alive && *alive)
            (*alive)->SendClick<SingleClickEvent>();
    });
}

} // namespace Zenvar
