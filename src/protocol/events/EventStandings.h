#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Zenvar::Protocol
{

// How tiers, leaderboards and crew results are read and paged.
class EventStandings
{
public:
    // Ranks per leaderboard page, and the last page the screens ask for.
    static constexpr uint32_t RanksPerPage = 50;
    static constexpr uint16_t LastPage = 99;

    // How full the tier progress bar is: `Tickets` / (`Tickets` + `TicketsToNext`), at most 1; an
    // empty bar when both are 0.
    static double TierProgressOf(const fbs::networking::socket::events::GetTierRewardsResponseV2& reply);

    // The page from which the rows of a tier starting at `rankBound` are fetched; never above 99.
    static uint16_t PageForRank(uint32_t rankBound);

    // A participation tier is reached once the tickets are at least its lower bound.
    static bool IsReached(const fbs::events::TierReward& tier, uint64_t tickets)
    {
        return tickets >= tier.Min();
    }

    // A rank of 0 means not ranked: the screens show a placeholder instead of a number.
    static bool IsRanked(const fbs::events::Rank& rank) { return rank.Rank_() != 0; }

    // The members of a details page with their tickets; no members when the two parallel lists differ
    // in length.
    static std::vector<std::pair<const fbs::user::User*, uint64_t>>
    MembersOf(const fbs::networking::socket::events::GetCrewEventDetailsResponse& reply);
};

} // namespace Zenvar::Protocol
