#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <chrono>
#include <cstdint>

namespace Zenvar::Protocol
{

// The event energy with its refill clock. Between messages the client counts it up by itself.
class EventEnergy
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    EventEnergy(uint16_t amount, TimePoint nextIncrementAt, uint16_t max, uint16_t secondsPerIncrease)
        : _amount(amount), _nextIncrementAt(nextIncrementAt), _max(max),
          _secondsPerIncrease(secondsPerIncrease)
    {
    }

    static EventEnergy Of(const fbs::events::Energy& energy, TimePoint receivedAt)
    {
        return EventEnergy(energy.Amount(), receivedAt + std::chrono::seconds{energy.NextIncrementIn()},
                           energy.Max(), energy.SecondsPerIncrease());
    }

    uint16_t Amount() const { return _amount; }
    TimePoint NextIncrementAt() const { return _nextIncrementAt; }
    uint16_t Max() const { return _max; }
    uint16_t SecondsPerIncrease() const { return _secondsPerIncrease; }

    // While the next increment is due and the amount is below the maximum: add 1 and move the next
    // increment on by `SecondsPerIncrease`. An amount at or above the maximum never changes.
    void CatchUp(TimePoint now);

private:
    uint16_t _amount;
    TimePoint _nextIncrementAt;
    uint16_t _max;
    uint16_t _secondsPerIncrease;
};

} // namespace Zenvar::Protocol
