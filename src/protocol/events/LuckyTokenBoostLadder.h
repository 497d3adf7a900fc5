#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <cstdint>

namespace Zenvar::Protocol
{

// The ladder of a lucky-token boost: step i adds `Increments(i)`; steps beyond the end of the list
// add its last element.
class LuckyTokenBoostLadder
{
public:
    // The value step `step` adds; 0 for a boost without increments.
    static float StepValue(const fbs::events::LuckyTokenBoost& boost, int64_t step);

    // What the next step to buy (step `NumIncrements`) adds.
    static float NextStepValue(const fbs::events::LuckyTokenBoost& boost)
    {
        return StepValue(boost, boost.NumIncrements());
    }

    // 1 plus the values of steps 0 to `MaxIncrements` - 1.
    static double MaxMultiplier(const fbs::events::LuckyTokenBoost& boost);
};

} // namespace Zenvar::Protocol
