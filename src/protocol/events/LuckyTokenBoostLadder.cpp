/*
 * Computes single step values and the highest multiplier of a boost whose increment list may be
 * shorter than its number of steps.
 */
#include "protocol/events/LuckyTokenBoostLadder.h"

#include <algorithm>

namespace Zenvar::Protocol
{

float LuckyTokenBoostLadder::StepValue(const fbs::events::LuckyTokenBoost& boost, int64_t step)
{
    const auto* increments = boost.Increments();
    if (increments == nullptr || increments->size() == 0)
    {
        return 0.0f;
    }
    auto last = static_cast<int64_t>(increments->size()) - 1;
    // With 3 increments, step 7 reads index 2 and a negative step reads index 0. The empty list
    // has to be ruled out first, as it would make the upper bound -1.
    return increments->Get(static_cast<flatbuffers::uoffset_t>(std::clamp<int64_t>(step, 0, last)));
}

double LuckyTokenBoostLadder::MaxMultiplier(const fbs::events::LuckyTokenBoost& boost)
{
    double multiplier = 1.0;
    int64_t steps = boost.MaxIncrements();
    const auto* increments = boost.Increments();
    if (steps <= 0 || increments == nullptr || increments->size() == 0)
    {
        return multiplier;
    }
    // Increments 0.5 and 1.0 with 4 steps give 1 + 0.5 + 1.0 + 2 * 1.0 = 4.5. The loop is bounded
    // by the list, however large `MaxIncrements` is.
    int64_t listed = std::min<int64_t>(steps, increments->size());
    for (int64_t i = 0; i < listed; ++i)
    {
        multiplier += increments->Get(static_cast<flatbuffers::uoffset_t>(i));
    }
    // The steps past the end of the list each add the last element.
    multiplier += static_cast<double>(steps - listed) * increments->Get(increments->size() - 1);
    return multiplier;
}

} // namespace Zenvar::Protocol
