#include "protocol/events/EventEnergy.h"

#include <algorithm>

namespace Zenvar::Protocol
{

void EventEnergy::CatchUp(TimePoint now)
{
    if (_amount >= _max || _nextIncrementAt > now)
    {
        return;
    }
    int64_t missing = _max - _amount;
    int64_t steps = missing;
    if (_secondsPerIncrease > 0)
    {
        auto overdue = std::chrono::duration_cast<std::chrono::seconds>(now - _nextIncrementAt).count();
        // The increment due now plus one for every full period since; counted, not looped, so that
        // a long absence costs nothing.
        steps = std::min(missing, overdue / _secondsPerIncrease + 1);
    }
    _amount = static_cast<uint16_t>(_amount + steps);
    _nextIncrementAt += std::chrono::seconds{steps * _secondsPerIncrease};
}

} // namespace Zenvar::Protocol
