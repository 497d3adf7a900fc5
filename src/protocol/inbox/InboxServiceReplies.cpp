/*
 * Supplies the fixed table that pairs each listed inbox request type with its response type, and
 * exposes it as a read-only span over static storage.
 */
#include "protocol/inbox/InboxServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::inbox::AnyClientContent;
using S = fbs::networking::socket::inbox::AnyServerContent;

// The names do not always match: GetGiftsRequestV2 and GetConversationsRequestV2 are answered by
// responses without the suffix, so a response cannot be derived from the request's name. Keep the
// size equal to the number of rows, as a larger one would add zero-initialised pairs.
constexpr std::array<ServiceReply<C, S>, 19> s_replies{{
    {C::ConversationUpdateRequest, S::ConversationUpdateResponse},
    {C::GetMessagesRequest, S::GetMessagesResponse},
    {C::SendMessageRequest, S::SendMessageResponse},
    {C::CreateConversationRequest, S::CreateConversationResponse},
    {C::DeleteConversationRequest, S::DeleteConversationResponse},
    {C::FindConversationRequest, S::FindConversationResponse},
    {C::GetConversationRequest, S::GetConversationResponse},
    {C::LeaveConversationRequest, S::LeaveConversationResponse},
    {C::JoinConversationRequest, S::JoinConversationResponse},
    {C::GetTradeRequest, S::GetTradeResponse},
    {C::SetTradeOfferRequest, S::SetTradeOfferResponse},
    {C::SetTraderStateRequest, S::SetTraderStateResponse},
    {C::StartTradeRequest, S::StartTradeResponse},
    {C::CancelTradeRequest, S::CancelTradeResponse},
    {C::RedeemGiftRequest, S::RedeemGiftResponse},
    {C::GetGiftsRequestV2, S::GetGiftsResponse},
    {C::SearchConversationsRequest, S::SearchConversationsResponse},
    {C::GetConversationsRequestV2, S::GetConversationsResponse},
    {C::MarkAllReadRequest, S::MarkAllReadResponse},
}};
} // namespace

std::span<const ServiceReply<C, S>> InboxServiceReplies::All()
{
    // Static storage keeps the span valid for the whole run.
    return s_replies;
}

} // namespace Zenvar::Protocol
