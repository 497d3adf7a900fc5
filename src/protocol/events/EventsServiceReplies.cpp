/*
 * Holds the fixed table that pairs each listed events request with its reply, and hands it out as
 * a read-only view. `ReplyTo` passes that view to `FindReply`, so a new request needs a row here
 * before it can be matched to its reply.
 */
#include "protocol/events/EventsServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::events::AnyClientContent;
using S = fbs::networking::socket::events::AnyServerContent;

// The size is written by hand and has to change together with the rows: too small a number does
// not compile. Pairs are spelled out instead of being derived from enumerator values, so the two
// unions need not number their members alike. The V2 requests have rows of their own beside the
// older ones.
constexpr std::array<ServiceReply<C, S>, 22> s_replies{{
    {C::GetEventInfoRequest, S::GetEventInfoResponse},
    {C::GetEventRoomInfoRequest, S::GetEventRoomInfoResponse},
    {C::IncrementLuckyTokenBoostRequest, S::IncrementLuckyTokenBoostResponse},
    {C::GetTierRewardsRequest, S::GetTierRewardsResponse},
    {C::RefillEnergyRequest, S::RefillEnergyResponse},
    {C::ClaimCrewChestCycleTierRequest, S::ClaimCrewChestCycleTierResponse},
    {C::GetLeaderboardRequest, S::GetLeaderboardResponse},
    {C::StartPartyTimeRequest, S::StartPartyTimeResponse},
    {C::style_SubmitOutfitRequest, S::style_SubmitOutfitResponse},
    {C::style_GetContestantsRequest, S::style_GetContestantsResponse},
    {C::style_JudgeContestantsRequest, S::style_JudgeContestantsResponse},
    {C::style_IncrementEntryLuckyTokenBoostRequest, S::style_IncrementEntryLuckyTokenBoostResponse},
    {C::prank_PrankRequest, S::prank_PrankResponse},
    {C::donate_DonateRequest, S::donate_DonateResponse},
    {C::donate_ScavengeRequest, S::donate_ScavengeResponse},
    {C::GetCrewRecentEventPerformanceRequest, S::GetCrewRecentEventPerformanceResponse},
    {C::GetCrewEventDetailsRequest, S::GetCrewEventDetailsResponse},
    {C::GetLeaderboardRequestV2, S::GetLeaderboardResponseV2},
    {C::GetTierRewardsRequestV2, S::GetTierRewardsResponseV2},
    {C::ootd_GetOOTDInfoRequest, S::ootd_GetOOTDInfoResponse},
    {C::ootd_SubmitOOTDRequest, S::ootd_SubmitOOTDResponse},
    {C::GetLocalRanksRequest, S::GetLocalRanksResponse},
}};
} // namespace

std::span<const ServiceReply<C, S>> EventsServiceReplies::All()
{
    // The table lives for the whole run, so callers may keep the span.
    return s_replies;
}

} // namespace Zenvar::Protocol
