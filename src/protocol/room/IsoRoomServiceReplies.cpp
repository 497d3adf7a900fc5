/*
 * Holds the fixed pairing of iso-room requests with the responses that answer them. All exposes
 * the table as a span, and ReplyTo passes that span to FindReply to look up one request.
 */
#include "protocol/room/IsoRoomServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::room::iso::AnyClientContent;
using S = fbs::networking::socket::room::iso::AnyServerContent;

// A request with a reply needs its own pair here, and the array length must grow with it: too
// small a length does not compile, while too large a one adds zero-valued pairs at the end.
constexpr std::array<ServiceReply<C, S>, 13> s_replies{{
    {C::DeployRoomStructuresRequest, S::DeployRoomStructuresResponse},
    {C::GetRoomListRequest, S::GetRoomListResponse},
    {C::PickupFurnitureRequest, S::PickupFurnitureResponse},
    {C::ModerateRoomRequest, S::ModerateRoomResponse},
    {C::GetRoomTeleportsRequest, S::GetRoomTeleportsResponse},
    {C::AnchorHitRequest, S::AnchorHitResponse},
    {C::FloorHitRequest, S::FloorHitResponse},
    {C::ChangeRoomPrivilegeRequest, S::ChangeRoomPrivilegeResponse},
    {C::SearchRoomsRequestV2, S::SearchRoomsResponseV2},
    {C::FurnitureUseRequest, S::FurnitureUseResponse},
    {C::GetRoomDirectoryCategoriesRequest, S::GetRoomDirectoryCategoriesResponse},
    {C::GetSpectatorListRequest, S::GetSpectatorListResponse},
    {C::GetRoomDirectoryRequestV4, S::GetRoomDirectoryResponseV4},
}};
} // namespace

std::span<const ServiceReply<C, S>> IsoRoomServiceReplies::All()
{
    return s_replies;
}

} // namespace Zenvar::Protocol
