/*
 * Holds the fixed pairing of room-service requests with the responses that answer them. All
 * exposes the table and ReplyTo searches it through FindReply.
 */
#include "protocol/room/RoomServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::room::AnyClientContent;
using S = fbs::networking::socket::room::AnyServerContent;

// Both columns are typed by this service's own unions, so a response from another service cannot
// be entered here; that is why the connect reply is kept elsewhere. The voice and tip-jar messages
// belong to the same unions under their prefixes. The stated length has to follow the number of
// pairs when one is added or removed.
constexpr std::array<ServiceReply<C, S>, 21> s_replies{{
    {C::CreateRoomRequest, S::CreateRoomResponse},
    {C::UpdateRoomProfileRequest, S::UpdateRoomProfileResponse},
    {C::GetRoomProfileRequest, S::GetRoomProfileResponse},
    {C::GetBannedUsersRequest, S::GetBannedUsersResponse},
    {C::DeleteRoomRequest, S::DeleteRoomResponse},
    {C::SetIdleAnimationRequest, S::SetIdleAnimationResponse},
    {C::SendReactionRequest, S::SendReactionResponse},
    {C::BoostRoomRequest, S::BoostRoomResponse},
    {C::voice_AcceptSpeakerRequest, S::voice_AcceptSpeakerResponse},
    {C::voice_AddVoiceTimeRequest, S::voice_AddVoiceTimeResponse},
    {C::voice_InviteSpeakerRequest, S::voice_InviteSpeakerResponse},
    {C::voice_RemoveSpeakerRequest, S::voice_RemoveSpeakerResponse},
    {C::voice_ChangeMuteStatusRequest, S::voice_ChangeMuteStatusResponse},
    {C::voice_EndVoiceTimeRequest, S::voice_EndVoiceTimeResponse},
    {C::SendTipRequest, S::SendTipResponse},
    {C::tip_jar_GetRecentTipsRequest, S::tip_jar_GetRecentTipsResponse},
    {C::tip_jar_GetTopTippersRequest, S::tip_jar_GetTopTippersResponse},
    {C::tip_jar_ClaimTipJarRequest, S::tip_jar_ClaimTipJarResponse},
    {C::tip_jar_GetTipJarRequest, S::tip_jar_GetTipJarResponse},
    {C::tip_jar_DeleteRecentTipMessageRequest, S::tip_jar_DeleteRecentTipMessageResponse},
    {C::SendChannelMessageRequest, S::SendChannelMessageResponse},
}};
} // namespace

// Returns a view of the constant table without copying it; it stays valid for the whole run.
std::span<const ServiceReply<C, S>> RoomServiceReplies::All()
{
    return s_replies;
}

} // namespace Zenvar::Protocol
