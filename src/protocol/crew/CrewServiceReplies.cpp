/*
 * Holds the crew service's table of which response type answers which request type, and exposes it
 * as a read-only view.
 */
#include "protocol/crew/CrewServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::crew::AnyClientContent;
using S = fbs::networking::socket::crew::AnyServerContent;

// The size must follow the list: too small a number does not compile, while too large a one leaves
// zero-initialised pairs at the end.
constexpr std::array<ServiceReply<C, S>, 13> s_replies{{
    {C::CreateCrewRequest, S::CreateCrewResponse},
    {C::DisbandCrewRequest, S::DisbandCrewResponse},
    {C::FindCrewsRequest, S::FindCrewsResponse},
    {C::GetCrewMembersRequest, S::GetCrewMembersResponse},
    {C::JoinCrewRequest, S::JoinCrewResponse},
    {C::QuitCrewRequest, S::QuitCrewResponse},
    {C::SendCrewInvitationRequest, S::SendCrewInvitationResponse},
    {C::SetMemberStatusRequest, S::SetMemberStatusResponse},
    {C::UpdateCrewRequest, S::UpdateCrewResponse},
    {C::GetJoinRequestsRequest, S::GetJoinRequestsResponse},
    {C::GetCrewProfileRequest, S::GetCrewProfileResponse},
    {C::GetCrewInvitesRequest, S::GetCrewInvitesResponse},
    {C::CancelCrewInviteRequest, S::CancelCrewInviteResponse},
}};
} // namespace

std::span<const ServiceReply<C, S>> CrewServiceReplies::All()
{
    // The array has static storage, so the returned span stays valid for callers to keep.
    return s_replies;
}

} // namespace Zenvar::Protocol
