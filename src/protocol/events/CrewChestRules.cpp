/*
 * Reads a crew chest cycle for display. Progress is measured against the last tier in the list,
 * while the tier to claim is found by scanning the whole list for the ready state.
 */
#include "protocol/events/CrewChestRules.h"

namespace Zenvar::Protocol
{

std::optional<double> CrewChestRules::ProgressOf(const fbs::events::CrewChestCycle& cycle)
{
    const auto* tiers = cycle.Tiers();
    if (tiers == nullptr || tiers->size() == 0)
    {
        return std::nullopt;
    }
    const auto* goal = tiers->Get(tiers->size() - 1);
    if (goal == nullptr || goal->Requirement() <= 0)
    {
        return std::nullopt;
    }
    // Not capped: a progress of 150 against a requirement of 100 gives 1.5.
    return static_cast<double>(cycle.Progress()) / static_cast<double>(goal->Requirement());
}

std::optional<size_t> CrewChestRules::TierToClaimOf(const fbs::events::CrewChestCycle& cycle)
{
    std::optional<size_t> last;
    if (const auto* tiers = cycle.Tiers())
    {
        for (flatbuffers::uoffset_t i = 0; i < tiers->size(); ++i)
        {
            if (tiers->Get(i) != nullptr && CanClaim(*tiers->Get(i)))
            {
                // Overwritten on each match, so with tiers 0 and 2 ready the result is 2.
                last = i;
            }
        }
    }
    return last;
}

} // namespace Zenvar::Protocol
