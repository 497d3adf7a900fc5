#include "platform/engine/Routine.h"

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

} // namespace Zenvar::Engine
