#include "core/CallsDebouncer.h"

#include "core/Async.h"
#include "platform/engine/Time.h"

namespace Zenvar
{

CallsDebouncer::~CallsDebouncer()
{
    Stop();
}

void CallsDebouncer::Start()
{
    Stop();
    _coroutine = Async::StartCoroutine(Pending(this));
}

void CallsDebouncer::Stop()
{
    // The handle is kept: stopping a finished routine does nothing.
    if (_coroutine)
        Async::StopCoroutine(_coroutine);
}

Engine::Routine CallsDebouncer::Pending(CallsDebouncer* self)
{
    double due = Engine::Time::TimeSinceStart() + self->_delay;
    do
    {
        co_yield nullptr;
    } while (Engine::Time::TimeSinceStart() < due);
    // Checked once per frame; a cleared flag lets the call through on that frame.
    while (self->_isCallInProgress)
        co_yield nullptr;
    if (self->_onReady)
        self->_onReady();
}

} // namespace Zenvar
