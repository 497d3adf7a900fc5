/*
 * Holds the fixed table that pairs each listed shop request tag with the tag of the response that
 * answers it, and hands it out as a read-only view. The table is built at compile time and nothing
 * here changes it, so repeated calls give the same rows in the same order. Matching a tag against
 * the rows is left to whoever receives the view.
 */
#include "protocol/shop/ShopServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::shop::AnyClientContent;
using S = fbs::networking::socket::shop::AnyServerContent;

// The size is written by hand and must change together with the rows. Too many rows fail to
// compile, but too few leave the remaining elements filled from empty braces, and those would be
// handed out as if they were real pairs. The compiler does not check the pairing either, since a
// response from another row has the same type. Requests with a V2 suffix have rows of their own
// and pair with the V2 response: SpinGachaRequestV2 goes with SpinGachaResponseV2, while
// SpinGachaRequest keeps SpinGachaResponse. No request tag appears twice.
constexpr std::array<ServiceReply<C, S>, 55> s_replies{{
    {C::BuyItemCollectionOfferRequest, S::BuyItemCollectionOfferResponse},
    {C::BuyItemRequest, S::BuyItemResponse},
    {C::ClaimKompuGachaRewardsRequest, S::ClaimKompuGachaRewardsResponse},
    {C::GetCashShopRequest, S::GetCashShopResponse},
    {C::GetGachaRequest, S::GetGachaResponse},
    {C::GetItemCollectionRequest, S::GetItemCollectionResponse},
    {C::GetShopPageRequest, S::GetShopPageResponse},
    {C::SellItemsRequest, S::SellItemsResponse},
    {C::SpinGachaRequest, S::SpinGachaResponse},
    {C::BuyGoldRequest, S::BuyGoldResponse},
    {C::progression_GetProgressionRoomsRequest, S::progression_GetProgressionRoomsResponse},
    {C::progression_GetProgressionRoomInfoRequest, S::progression_GetProgressionRoomInfoResponse},
    {C::progression_SpinProgressionGachaRequest, S::progression_SpinProgressionGachaResponse},
    {C::progression_GetGalleryInfoRequest, S::progression_GetGalleryInfoResponse},
    {C::progression_GetAvailableDonateItemsRequest, S::progression_GetAvailableDonateItemsResponse},
    {C::progression_GalleryDonateRequest, S::progression_GalleryDonateResponse},
    {C::progression_GetDonateOrderRequest, S::progression_GetDonateOrderResponse},
    {C::SetSeenItemsRequest, S::SetSeenItemsResponse},
    {C::GetShopPageLinksRequest, S::GetShopPageLinksResponse},
    {C::BuyIAPRequest, S::BuyIAPResponse},
    {C::LogIAPSaleImpressionRequest, S::LogIAPSaleImpressionResponse},
    {C::GetActiveGrabsItemsRequest, S::GetActiveGrabsItemsResponse},
    {C::user_grab_ClaimUserGrabRequest, S::user_grab_ClaimUserGrabResponse},
    {C::user_grab_EnableUserGrabRequest, S::user_grab_EnableUserGrabResponse},
    {C::user_grab_GetUserGrabRequest, S::user_grab_GetUserGrabResponse},
    {C::user_grab_GetUserGrabSpinHistoryRequest, S::user_grab_GetUserGrabSpinHistoryResponse},
    {C::user_grab_SetUserGrabRequest, S::user_grab_SetUserGrabResponse},
    {C::user_grab_SpinUserGrabRequest, S::user_grab_SpinUserGrabResponse},
    {C::lucky_wheel_GetLuckyWheelRequest, S::lucky_wheel_GetLuckyWheelResponse},
    {C::lucky_wheel_SpinLuckyWheelRequest, S::lucky_wheel_SpinLuckyWheelResponse},
    {C::StarItemRequest, S::StarItemResponse},
    {C::SpinGachaRequestV2, S::SpinGachaResponseV2},
    {C::daily_videos_GetDailyVideoRewardRequest, S::daily_videos_GetDailyVideoRewardResponse},
    {C::daily_videos_ClaimDailyVideoRewardRequest, S::daily_videos_ClaimDailyVideoRewardResponse},
    {C::GetIAPSaleRequest, S::GetIAPSaleResponse},
    {C::GetRewardStoreRequest, S::GetRewardStoreResponse},
    {C::BuyRewardRequest, S::BuyRewardResponse},
    {C::ClaimKompuGachaRewardsRequestV2, S::ClaimKompuGachaRewardsResponseV2},
    {C::marketplace_GetMarketplaceItemsRequest, S::marketplace_GetMarketplaceItemsResponse},
    {C::marketplace_GetListingsRequest, S::marketplace_GetListingsResponse},
    {C::marketplace_GetMyListingsRequest, S::marketplace_GetMyListingsResponse},
    {C::marketplace_BuyListingRequest, S::marketplace_BuyListingResponse},
    {C::marketplace_GetListingMetadataRequest, S::marketplace_GetListingMetadataResponse},
    {C::marketplace_CreateListingRequest, S::marketplace_CreateListingResponse},
    {C::marketplace_CollectListingsPaymentRequest, S::marketplace_CollectListingsPaymentResponse},
    {C::marketplace_RemoveListingRequest, S::marketplace_RemoveListingResponse},
    {C::RedeemCouponCodeRequest, S::RedeemCouponCodeResponse},
    {C::BuyItemCollectionOfferRequestV2, S::BuyItemCollectionOfferResponseV2},
    {C::marketplace_RemoveExpiredListingsRequest, S::marketplace_RemoveExpiredListingsResponse},
    {C::marketplace_GetNewlyAvailableItemsRequest, S::marketplace_GetNewlyAvailableItemsResponse},
    {C::marketplace_GetFeaturedContentRequest, S::marketplace_GetFeaturedContentResponse},
    {C::marketplace_GetHotItemsRequest, S::marketplace_GetHotItemsResponse},
    {C::SetWishListItemRequest, S::SetWishListItemResponse},
    {C::GetWishListRequest, S::GetWishListResponse},
    {C::LoadWishListRequest, S::LoadWishListResponse},
}};
} // namespace

// Nothing is copied: the span refers to the static table, so it stays valid for the whole run and
// callers may keep it. Its length comes from the array's declared size.
std::span<const ServiceReply<C, S>> ShopServiceReplies::All()
{
    return s_replies;
}

} // namespace Zenvar::Protocol
