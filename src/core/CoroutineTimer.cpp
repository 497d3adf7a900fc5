#include "core/CoroutineTimer.h"

#include "core/Async.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace Zenvar
{

CoroutineTimer::~CoroutineTimer()
{
    Stop();
}

void CoroutineTimer::Start()
{
    if (_coroutine)
        Stop();
    _totalInterval = 0;
    _coroutine = Async::StartCoroutine(Tick(this));
}

void CoroutineTimer::Stop()
{
    if (!_coroutine)
        return;
    Async::StopCoroutine(_coroutine);
    _coroutine.reset();
}

void CoroutineTimer::RemoveOnTick(const TickHandler& handler)
{
    auto it = std::find(_onTick.rbegin(), _onTick.rend(), handler);
    if (it != _onTick.rend())
        _onTick.erase(std::next(it).base());
}

void CoroutineTimer::RaiseTick()
{
    // A copy: listeners may add or remove listeners while the tick is raised.
    auto listeners = _onTick;
    for (const auto& listener : listeners)
        listener();
}

Engine::Routine CoroutineTimer::Tick(CoroutineTimer* self)
{
    for (;;)
    {
        // A timed wait: resumed on the first frame whose engine time reaches the due time.
        double due = Engine::Time::TimeSinceStart() + self->_interval;
        do
        {
            co_yield nullptr;
        } while (Engine::Time::TimeSinceStart() < due);
        self->RaiseTick();
        self->_totalInterval += self->_interval;
    }
}

} // namespace Zenvar
