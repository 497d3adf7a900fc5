/*
 * Turns event replies into what the standings screens show: a bar fraction, a page number and
 * pairs of member and tickets. The pairs hold user pointers into the reply's buffer, so the reply
 * has to outlive them.
 */
#include "protocol/events/EventStandings.h"

#include <algorithm>

namespace Zenvar::Protocol
{

double EventStandings::TierProgressOf(const fbs::networking::socket::events::GetTierRewardsResponseV2& reply)
{
    // In floating point: the sum of two 64-bit counts may not fit in 64 bits.
    double tickets = static_cast<double>(reply.Tickets());
    double total = tickets + static_cast<double>(reply.TicketsToNext());
    if (total <= 0.0)
    {
        return 0.0;
    }
    // 30 tickets with 90 to go give 30 / 120 = 0.25.
    return std::min(1.0, tickets / total);
}

uint16_t EventStandings::PageForRank(uint32_t rankBound)
{
    // Rank 120 gives page 2; rank 5000 gives 100, cut to 99. The cut precedes the narrowing to 16
    // bits, so a huge rank cannot wrap around.
    return static_cast<uint16_t>(std::min<uint32_t>(rankBound / RanksPerPage, LastPage));
}

std::vector<std::pair<const fbs::user::User*, uint64_t>>
EventStandings::MembersOf(const fbs::networking::socket::events::GetCrewEventDetailsResponse& reply)
{
    std::vector<std::pair<const fbs::user::User*, uint64_t>> members;
    const auto* users = reply.Members();
    const auto* tickets = reply.Tickets();
    size_t userCount = users == nullptr ? 0 : users->size();
    size_t ticketCount = tickets == nullptr ? 0 : tickets->size();
    if (userCount != ticketCount)
    {
        return members;
    }
    for (flatbuffers::uoffset_t i = 0; i < userCount; ++i)
    {
        members.emplace_back(users->Get(i), tickets->Get(i));
    }
    return members;
}

} // namespace Zenvar::Protocol
