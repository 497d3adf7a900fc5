/*
 * Drives coroutines one step at a time and supplies the timed waits. A Routine owns its coroutine
 * frame and destroys it with itself or when another is moved into it. MoveNext() resumes without
 * asking IsWaiting(), so the caller must check that first to honour a wait. The timed waits fix
 * their deadline when built.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

namespace Zenvar::Engine
{

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other)
    {
        if (_handle)
            _handle.destroy();
        _handle = other._handle;
        other._handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    // A routine is suspended only at its own yields, where stopping it is its defined end.
    if (_handle)
        _handle.destroy();
}

bool Routine::MoveNext()
{
    if (IsDone())
        return false;
    // The instruction may be a temporary of the co_yield expression that dies on resuming, so the
    // pointer must not be kept past this point.
    _handle.promise().waitingOn = nullptr;
    _handle.resume();
    if (auto e = _handle.promise().exception)
    {
        _handle.promise().exception = nullptr;
        std::rethrow_exception(e);
    }
    return !_handle.done();
}

bool Routine::IsWaiting() const
{
    if (IsDone())
        return false;
    auto* instruction = _handle.promise().waitingOn;
    return instruction && instruction->KeepWaiting();
}

const CustomYieldInstruction* Routine::WaitingOn() const
{
    return IsDone() ? nullptr : _handle.promise().waitingOn;
}

WaitForSeconds::WaitForSeconds(float seconds) : _until(Time::TimeSinceStart() + seconds) {}

bool WaitForSeconds::KeepWaiting() const
{
    return Time::TimeSinceStart() < _until;
}

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds) : _until(Time::RealtimeSinceStartup() + seconds)
{
}

bool WaitForSecondsRealtime::KeepWaiting() const
{
    return Time::RealtimeSinceStartup() < _until;
}

} // namespace Zenvar::Engine
