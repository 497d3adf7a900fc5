/*
 * Holds the fixed pairing of 3D-room requests with the responses that answer them, read through
 * All and searched by ReplyTo by way of FindReply.
 */
#include "protocol/room/Room3DServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::room3D::AnyClientContent;
using S = fbs::networking::socket::room3D::AnyServerContent;

// The service's union also carries room, voice and anchor messages under prefixed names. These are
// enumerators of this union, distinct from those of the room and iso-room services, so the pairs
// cannot be shared between the tables.
constexpr std::array<ServiceReply<C, S>, 14> s_replies{{
    {C::FloorHit3DRequest, S::FloorHit3DResponse},
    {C::ConnectWorldRequest, S::ConnectWorldResponse},
    {C::room_iso_AnchorHitRequest, S::room_iso_AnchorHitResponse},
    {C::room_SendChannelMessageRequest, S::room_SendChannelMessageResponse},
    {C::room_SetIdleAnimationRequest, S::room_SetIdleAnimationResponse},
    {C::room_SendReactionRequest, S::room_SendReactionResponse},
    {C::room_SendTipRequest, S::room_SendTipResponse},
    {C::room_voice_AcceptSpeakerRequest, S::room_voice_AcceptSpeakerResponse},
    {C::room_voice_AddVoiceTimeRequest, S::room_voice_AddVoiceTimeResponse},
    {C::room_voice_InviteSpeakerRequest, S::room_voice_InviteSpeakerResponse},
    {C::room_voice_RemoveSpeakerRequest, S::room_voice_RemoveSpeakerResponse},
    {C::room_voice_ChangeMuteStatusRequest, S::room_voice_ChangeMuteStatusResponse},
    {C::room_voice_EndVoiceTimeRequest, S::room_voice_EndVoiceTimeResponse},
    {C::GetWorldsRequest, S::GetWorldsResponse},
}};
} // namespace

// The span refers to a constant with static lifetime, so callers may keep it.
std::span<const ServiceReply<C, S>> Room3DServiceReplies::All()
{
    return s_replies;
}

} // namespace Zenvar::Protocol
