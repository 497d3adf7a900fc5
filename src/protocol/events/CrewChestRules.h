#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <optional>

namespace Zenvar::Protocol
{

// How the crew chest screen reads a cycle.
class CrewChestRules
{
public:
    static constexpr int32_t ExpiringSoonSeconds = 86400;

    // `Progress` over the requirement of the cycle's last tier, its goal; none when the cycle has
    // no tier or its goal requires nothing.
    static std::optional<double> ProgressOf(const fbs::events::CrewChestCycle& cycle);

    // Below 24 hours left.
    static bool IsExpiringSoon(const fbs::events::CrewChestCycle& cycle)
    {
        return cycle.EndsIn() < ExpiringSoonSeconds;
    }

    static bool CanClaim(const fbs::events::CrewChestTier& tier)
    {
        return tier.State() == fbs::events::CrewChestTierState::ReadyToClaim;
    }

    // The tier the screen points to: the last one ready to claim.
    static std::optional<size_t> TierToClaimOf(const fbs::events::CrewChestCycle& cycle);
};

} // namespace Zenvar::Protocol
