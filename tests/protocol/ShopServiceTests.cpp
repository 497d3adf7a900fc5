// The shop service's schema as the client uses it: union members and their tags, which reply answers
// which request, every request the client builds read back through the envelope, the shop records,
// and the rules of HUD features, gachas, collections, the cash shop, the wish list, coupons, the
// marketplace and players' prize machines.

#include "ServiceSchemaTesting.h"

#include "platform/engine/Debug.h"
#include "protocol/generated/ServiceReplies.h"
#include "protocol/services/PageCounter.h"
#include "protocol/shop/CashShopRules.h"
#include "protocol/shop/CouponCodes.h"
#include "protocol/shop/GachaRules.h"
#include "protocol/shop/ItemCollectionRules.h"
#include "protocol/shop/LuckyWheelRules.h"
#include "protocol/shop/MarketplaceRules.h"
#include "protocol/shop/ShopHudFeatures.h"
#include "protocol/shop/UserGrabRules.h"
#include "protocol/shop/WishListRules.h"

#include <chrono>
#include <limits>
#include <tuple>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::shop;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

// Pins the numbers that travel on the wire. A union's tag is what tells the reader which table
// follows, so renumbering a member would make the other side read one table as another. A new
// request therefore takes the next free number and existing ones stay put.
TEST(ShopServiceSchema, ClientMembersHaveTheirTags)
{
    // A V2 request is a member of its own beside the first form: SpinGachaRequest keeps 9 while
    // SpinGachaRequestV2 has 32. Nested namespaces show up as a prefix, as in user_grab_ or
    // marketplace_.
    ExpectMembers(EnumNameAnyClientContent, {{1, "BuyItemCollectionOfferRequest"},
                                             {2, "BuyItemRequest"},
                                             {3, "ClaimKompuGachaRewardsRequest"},
                                             {4, "GetCashShopRequest"},
                                             {5, "GetGachaRequest"},
                                             {6, "GetItemCollectionRequest"},
                                             {7, "GetShopPageRequest"},
                                             {8, "SellItemsRequest"},
                                             {9, "SpinGachaRequest"},
                                             {10, "BuyGoldRequest"},
                                             {11, "progression_GetProgressionRoomsRequest"},
                                             {12, "progression_GetProgressionRoomInfoRequest"},
                                             {13, "progression_SpinProgressionGachaRequest"},
                                             {14, "progression_GetGalleryInfoRequest"},
                                             {15, "progression_GetAvailableDonateItemsRequest"},
                                             {16, "progression_GalleryDonateRequest"},
                                             {17, "progression_GetDonateOrderRequest"},
                                             {18, "SetSeenItemsRequest"},
                                             {19, "GetShopPageLinksRequest"},
                                             {20, "BuyIAPRequest"},
                                             {21, "LogIAPSaleImpressionRequest"},
                                             {22, "GetActiveGrabsItemsRequest"},
                                             {23, "user_grab_ClaimUserGrabRequest"},
                                             {24, "user_grab_EnableUserGrabRequest"},
                                             {25, "user_grab_GetUserGrabRequest"},
                                             {26, "user_grab_GetUserGrabSpinHistoryRequest"},
                                             {27, "user_grab_SetUserGrabRequest"},
                                             {28, "user_grab_SpinUserGrabRequest"},
                                             {29, "lucky_wheel_GetLuckyWheelRequest"},
                                             {30, "lucky_wheel_SpinLuckyWheelRequest"},
                                             {31, "StarItemRequest"},
                                             {32, "SpinGachaRequestV2"},
                                             {33, "daily_videos_GetDailyVideoRewardRequest"},
                                             {34, "daily_videos_ClaimDailyVideoRewardRequest"},
                                             {35, "GetIAPSaleRequest"},
                                             {36, "GetRewardStoreRequest"},
                                             {37, "BuyRewardRequest"},
                                             {38, "ClaimKompuGachaRewardsRequestV2"},
                                             {39, "marketplace_GetMarketplaceItemsRequest"},
                                             {40, "marketplace_GetListingsRequest"},
                                             {41, "marketplace_GetMyListingsRequest"},
                                             {42, "marketplace_BuyListingRequest"},
                                             {43, "marketplace_GetListingMetadataRequest"},
                                             {44, "marketplace_CreateListingRequest"},
                                             {45, "marketplace_CollectListingsPaymentRequest"},
                                             {46, "marketplace_RemoveListingRequest"},
                                             {47, "RedeemCouponCodeRequest"},
                                             {48, "BuyItemCollectionOfferRequestV2"},
                                             {49, "marketplace_RemoveExpiredListingsRequest"},
                                             {50, "marketplace_GetNewlyAvailableItemsRequest"},
                                             {51, "marketplace_GetFeaturedContentRequest"},
                                             {52, "marketplace_GetHotItemsRequest"},
                                             {53, "SetWishListItemRequest"},
                                             {54, "GetWishListRequest"},
                                             {55, "LoadWishListRequest"}});
}

// The server's numbers match the client's up to 28 and then drift apart. Tags 29 to 31 are events
// that answer no request, so client 29 is answered by 32, three higher. Tag 51 is another event,
// so from client 48 on the gap is four, as in 48 and 52 or 55 and 59.
TEST(ShopServiceSchema, ServerMembersHaveTheirTags)
{
    // The members ending in Event have no request of the same name on the client side; they are
    // the reason a reply cannot be found by reusing the request's number.
    ExpectMembers(EnumNameAnyServerContent, {{1, "BuyItemCollectionOfferResponse"},
                                             {2, "BuyItemResponse"},
                                             {3, "ClaimKompuGachaRewardsResponse"},
                                             {4, "GetCashShopResponse"},
                                             {5, "GetGachaResponse"},
                                             {6, "GetItemCollectionResponse"},
                                             {7, "GetShopPageResponse"},
                                             {8, "SellItemsResponse"},
                                             {9, "SpinGachaResponse"},
                                             {10, "BuyGoldResponse"},
                                             {11, "progression_GetProgressionRoomsResponse"},
                                             {12, "progression_GetProgressionRoomInfoResponse"},
                                             {13, "progression_SpinProgressionGachaResponse"},
                                             {14, "progression_GetGalleryInfoResponse"},
                                             {15, "progression_GetAvailableDonateItemsResponse"},
                                             {16, "progression_GalleryDonateResponse"},
                                             {17, "progression_GetDonateOrderResponse"},
                                             {18, "SetSeenItemsResponse"},
                                             {19, "GetShopPageLinksResponse"},
                                             {20, "BuyIAPResponse"},
                                             {21, "LogIAPSaleImpressionResponse"},
                                             {22, "GetActiveGrabsItemsResponse"},
                                             {23, "user_grab_ClaimUserGrabResponse"},
                                             {24, "user_grab_EnableUserGrabResponse"},
                                             {25, "user_grab_GetUserGrabResponse"},
                                             {26, "user_grab_GetUserGrabSpinHistoryResponse"},
                                             {27, "user_grab_SetUserGrabResponse"},
                                             {28, "user_grab_SpinUserGrabResponse"},
                                             {29, "user_grab_UserGrabUpdatedEvent"},
                                             {30, "user_grab_NotifyUserGrabOwnerEvent"},
                                             {31, "ItemOverrideUpdateEvent"},
                                             {32, "lucky_wheel_GetLuckyWheelResponse"},
                                             {33, "lucky_wheel_SpinLuckyWheelResponse"},
                                             {34, "StarItemResponse"},
                                             {35, "SpinGachaResponseV2"},
                                             {36, "daily_videos_GetDailyVideoRewardResponse"},
                                             {37, "daily_videos_ClaimDailyVideoRewardResponse"},
                                             {38, "GetIAPSaleResponse"},
                                             {39, "GetRewardStoreResponse"},
                                             {40, "BuyRewardResponse"},
                                             {41, "ClaimKompuGachaRewardsResponseV2"},
                                             {42, "marketplace_GetMarketplaceItemsResponse"},
                                             {43, "marketplace_GetListingsResponse"},
                                             {44, "marketplace_GetMyListingsResponse"},
                                             {45, "marketplace_BuyListingResponse"},
                                             {46, "marketplace_GetListingMetadataResponse"},
                                             {47, "marketplace_CreateListingResponse"},
                                             {48, "marketplace_CollectListingsPaymentResponse"},
                                             {49, "marketplace_RemoveListingResponse"},
                                             {50, "RedeemCouponCodeResponse"},
                                             {51, "ItemCollectionStockUpdateEvent"},
                                             {52, "BuyItemCollectionOfferResponseV2"},
                                             {53, "marketplace_RemoveExpiredListingsResponse"},
                                             {54, "marketplace_GetNewlyAvailableItemsResponse"},
                                             {55, "marketplace_GetFeaturedContentResponse"},
                                             {56, "marketplace_GetHotItemsResponse"},
                                             {57, "SetWishListItemResponse"},
                                             {58, "GetWishListResponse"},
                                             {59, "LoadWishListResponse"}});
}

// Pairs requests and replies by name, because their numbers agree only up to 28. A wrong pairing
// would leave a caller waiting for a reply that comes under another tag.
TEST(ShopServiceSchema, EachRequestWaitsForItsReply)
{
    // The list covers the 55 client members. Four of the 59 server members do not occur in it: the
    // two user_grab events, ItemOverrideUpdateEvent and ItemCollectionStockUpdateEvent.
    ExpectPairings<ShopServiceReplies>(
        EnumNameAnyClientContent, EnumNameAnyServerContent,
        {{"BuyItemCollectionOfferRequest", "BuyItemCollectionOfferResponse"},
         {"BuyItemRequest", "BuyItemResponse"},
         {"ClaimKompuGachaRewardsRequest", "ClaimKompuGachaRewardsResponse"},
         {"GetCashShopRequest", "GetCashShopResponse"},
         {"GetGachaRequest", "GetGachaResponse"},
         {"GetItemCollectionRequest", "GetItemCollectionResponse"},
         {"GetShopPageRequest", "GetShopPageResponse"},
         {"SellItemsRequest", "SellItemsResponse"},
         {"SpinGachaRequest", "SpinGachaResponse"},
         {"BuyGoldRequest", "BuyGoldResponse"},
         {"progression_GetProgressionRoomsRequest", "progression_GetProgressionRoomsResponse"},
         {"progression_GetProgressionRoomInfoRequest", "progression_GetProgressionRoomInfoResponse"},
         {"progression_SpinProgressionGachaRequest", "progression_SpinProgressionGachaResponse"},
         {"progression_GetGalleryInfoRequest", "progression_GetGalleryInfoResponse"},
         {"progression_GetAvailableDonateItemsRequest", "progression_GetAvailableDonateItemsResponse"},
         {"progression_GalleryDonateRequest", "progression_GalleryDonateResponse"},
         {"progression_GetDonateOrderRequest", "progression_GetDonateOrderResponse"},
         {"SetSeenItemsRequest", "SetSeenItemsResponse"},
         {"GetShopPageLinksRequest", "GetShopPageLinksResponse"},
         {"BuyIAPRequest", "BuyIAPResponse"},
         {"LogIAPSaleImpressionRequest", "LogIAPSaleImpressionResponse"},
         {"GetActiveGrabsItemsRequest", "GetActiveGrabsItemsResponse"},
         {"user_grab_ClaimUserGrabRequest", "user_grab_ClaimUserGrabResponse"},
         {"user_grab_EnableUserGrabRequest", "user_grab_EnableUserGrabResponse"},
         {"user_grab_GetUserGrabRequest", "user_grab_GetUserGrabResponse"},
         {"user_grab_GetUserGrabSpinHistoryRequest", "user_grab_GetUserGrabSpinHistoryResponse"},
         {"user_grab_SetUserGrabRequest", "user_grab_SetUserGrabResponse"},
         {"user_grab_SpinUserGrabRequest", "user_grab_SpinUserGrabResponse"},
         {"lucky_wheel_GetLuckyWheelRequest", "lucky_wheel_GetLuckyWheelResponse"},
         {"lucky_wheel_SpinLuckyWheelRequest", "lucky_wheel_SpinLuckyWheelResponse"},
         {"StarItemRequest", "StarItemResponse"},
         {"SpinGachaRequestV2", "SpinGachaResponseV2"},
         {"daily_videos_GetDailyVideoRewardRequest", "daily_videos_GetDailyVideoRewardResponse"},
         {"daily_videos_ClaimDailyVideoRewardRequest", "daily_videos_ClaimDailyVideoRewardResponse"},
         {"GetIAPSaleRequest", "GetIAPSaleResponse"},
         {"GetRewardStoreRequest", "GetRewardStoreResponse"},
         {"BuyRewardRequest", "BuyRewardResponse"},
         {"ClaimKompuGachaRewardsRequestV2", "ClaimKompuGachaRewardsResponseV2"},
         {"marketplace_GetMarketplaceItemsRequest", "marketplace_GetMarketplaceItemsResponse"},
         {"marketplace_GetListingsRequest", "marketplace_GetListingsResponse"},
         {"marketplace_GetMyListingsRequest", "marketplace_GetMyListingsResponse"},
         {"marketplace_BuyListingRequest", "marketplace_BuyListingResponse"},
         {"marketplace_GetListingMetadataRequest", "marketplace_GetListingMetadataResponse"},
         {"marketplace_CreateListingRequest", "marketplace_CreateListingResponse"},
         {"marketplace_CollectListingsPaymentRequest", "marketplace_CollectListingsPaymentResponse"},
         {"marketplace_RemoveListingRequest", "marketplace_RemoveListingResponse"},
         {"RedeemCouponCodeRequest", "RedeemCouponCodeResponse"},
         {"BuyItemCollectionOfferRequestV2", "BuyItemCollectionOfferResponseV2"},
         {"marketplace_RemoveExpiredListingsRequest", "marketplace_RemoveExpiredListingsResponse"},
         {"marketplace_GetNewlyAvailableItemsRequest", "marketplace_GetNewlyAvailableItemsResponse"},
         {"marketplace_GetFeaturedContentRequest", "marketplace_GetFeaturedContentResponse"},
         {"marketplace_GetHotItemsRequest", "marketplace_GetHotItemsResponse"},
         {"SetWishListItemRequest", "SetWishListItemResponse"},
         {"GetWishListRequest", "GetWishListResponse"},
         {"LoadWishListRequest", "LoadWishListResponse"}});
}

// Carries no state of its own. The parameter holds all that a case needs: the name, the tag, the
// function that builds the table and the one that checks it.
class ShopServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

// One body serves the whole list below. A new request needs just an entry there, unless it travels
// in another envelope than the shop's.
TEST_P(ShopServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    ExpectRoundTrip<ClientContent>(ClientServiceType::Shop, GetParam());
}

// The entries cover a part of the client union. Where a request has a V2 form in this list, its
// first form is left out, as with BuyItemCollectionOfferRequest and SpinGachaRequest. The entry's
// name and its tag are written separately and must name the same member.
INSTANTIATE_TEST_SUITE_P(
    Requests, ShopServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"BuyItemRequest", Tag::BuyItemRequest,
                  [](Builder& b)
                  {
                      // The item is finished before the request table is opened, because
                      // FlatBuffers does not allow nested building. The same rule explains why the
                      // entries below create their strings, vectors and child tables first.
                      auto v0 = MakeItem(b, "Item");
                      return fbs::networking::socket::shop::CreateBuyItemRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::shop::BuyItemRequest*>(p);
                      ExpectItem(t->Item(), "Item");
                  }},
        RoundTrip{"GetCashShopRequest", Tag::GetCashShopRequest,
                  [](Builder& b)
                  {
                      // A request without fields is still a table: the builder opens it and Finish
                      // closes it empty. The tag carries the meaning, so the check can ask for no
                      // more than that a table arrived.
                      fbs::networking::socket::shop::GetCashShopRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{"GetGachaRequest", Tag::GetGachaRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Id");
                      return fbs::networking::socket::shop::CreateGetGachaRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::shop::GetGachaRequest*>(p);
                      EXPECT_EQ(Str(t->Id()), "Id");
                  }},
        RoundTrip{"GetItemCollectionRequest", Tag::GetItemCollectionRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Id");
                      return fbs::networking::socket::shop::CreateGetItemCollectionRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::GetItemCollectionRequest*>(p);
                      EXPECT_EQ(Str(t->Id()), "Id");
                  }},
        RoundTrip{"GetShopPageRequest", Tag::GetShopPageRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PageId");
                      return fbs::networking::socket::shop::CreateGetShopPageRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::GetShopPageRequest*>(p);
                      EXPECT_EQ(Str(t->PageId()), "PageId");
                  }},
        RoundTrip{"SellItemsRequest", Tag::SellItemsRequest,
                  [](Builder& b)
                  {
                      // The two items are built inside the braces, which C++ evaluates from left
                      // to right, so Items-0 is created first. Both are finished before
                      // CreateVector starts to write its own offsets.
                      auto v0 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::item::GameItem>>{
                          MakeItem(b, "Items-0"), MakeItem(b, "Items-1")});
                      return fbs::networking::socket::shop::CreateSellItemsRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::shop::SellItemsRequest*>(p);
                      // The size is asserted, not just expected, because Get must not be called
                      // with an index beyond the end; a failure here stops the check before the
                      // two reads.
                      ASSERT_EQ(t->Items()->size(), 2u);
                      ExpectItem(t->Items()->Get(0), "Items-0");
                      ExpectItem(t->Items()->Get(1), "Items-1");
                  }},
        RoundTrip{"SetSeenItemsRequest", Tag::SetSeenItemsRequest,
                  [](Builder& b)
                  {
                      // CreateVectorOfStrings creates the strings and then the vector of their
                      // offsets, so no string has to be made by hand here.
                      auto v0 = b.CreateVectorOfStrings({"DescriptorIds-0", "DescriptorIds-1"});
                      return fbs::networking::socket::shop::CreateSetSeenItemsRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::SetSeenItemsRequest*>(p);
                      ExpectStrings(t->DescriptorIds(), {"DescriptorIds-0", "DescriptorIds-1"});
                  }},
        RoundTrip{"GetShopPageLinksRequest", Tag::GetShopPageLinksRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateVectorOfStrings({"DescriptorIds-0", "DescriptorIds-1"});
                      return fbs::networking::socket::shop::CreateGetShopPageLinksRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::GetShopPageLinksRequest*>(p);
                      ExpectStrings(t->DescriptorIds(), {"DescriptorIds-0", "DescriptorIds-1"});
                  }},
        RoundTrip{"BuyIAPRequest", Tag::BuyIAPRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Receipt");
                      // The element is built by a lambda that is called on the spot, which keeps
                      // its two strings next to the table they belong to. The pair is complete by
                      // the time CreateVector runs, since arguments are evaluated before the call.
                      auto v1 = b.CreateVector(
                          std::vector<flatbuffers::Offset<fbs::networking::socket::shop::IAPIdSaleIdPair>>{
                              [&]
                              {
                                  auto n1_0 = b.CreateString("IapId");
                                  auto n1_1 = b.CreateString("SaleId");
                                  return fbs::networking::socket::shop::CreateIAPIdSaleIdPair(b, n1_0, n1_1);
                              }()});
                      return fbs::networking::socket::shop::CreateBuyIAPRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::shop::BuyIAPRequest*>(p);
                      EXPECT_EQ(Str(t->Receipt()), "Receipt");
                      // The two assertions guard the reads that follow: first that there is one
                      // entry, then that it points to a table. Without them a broken message would
                      // crash the test instead of failing it.
                      ASSERT_EQ(t->SaleIdMap()->size(), 1u);
                      ASSERT_NE(t->SaleIdMap()->Get(0), nullptr);
                      EXPECT_EQ(Str(t->SaleIdMap()->Get(0)->IapId()), "IapId");
                      EXPECT_EQ(Str(t->SaleIdMap()->Get(0)->SaleId()), "SaleId");
                  }},
        RoundTrip{"GetActiveGrabsItemsRequest", Tag::GetActiveGrabsItemsRequest,
                  [](Builder& b)
                  {
                      fbs::networking::socket::shop::GetActiveGrabsItemsRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{
            "user_grab_ClaimUserGrabRequest", Tag::user_grab_ClaimUserGrabRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("GrabId");
                return fbs::networking::socket::shop::user_grab::CreateClaimUserGrabRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::user_grab::ClaimUserGrabRequest*>(p);
                EXPECT_EQ(Str(t->GrabId()), "GrabId");
            }},
        RoundTrip{
            "user_grab_EnableUserGrabRequest", Tag::user_grab_EnableUserGrabRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("GrabId");
                // The flag is sent as true, since a bool that equals its default is left out of
                // the table and would read back right without having travelled.
                return fbs::networking::socket::shop::user_grab::CreateEnableUserGrabRequest(b, v0, true)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::user_grab::EnableUserGrabRequest*>(p);
                EXPECT_EQ(Str(t->GrabId()), "GrabId");
                EXPECT_EQ(t->Enabled(), true);
            }},
        RoundTrip{
            "user_grab_GetUserGrabRequest", Tag::user_grab_GetUserGrabRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("GrabId");
                return fbs::networking::socket::shop::user_grab::CreateGetUserGrabRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::user_grab::GetUserGrabRequest*>(p);
                EXPECT_EQ(Str(t->GrabId()), "GrabId");
            }},
        RoundTrip{"user_grab_GetUserGrabSpinHistoryRequest", Tag::user_grab_GetUserGrabSpinHistoryRequest,
                  [](Builder& b)
                  {
                      // GrabId and LastSpinId are both strings, so the compiler would not notice
                      // them swapped; the different texts make the check notice it.
                      auto v0 = b.CreateString("GrabId");
                      auto v1 = b.CreateString("LastSpinId");
                      return fbs::networking::socket::shop::user_grab::CreateGetUserGrabSpinHistoryRequest(
                                 b, v0, v1)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<
                          const fbs::networking::socket::shop::user_grab::GetUserGrabSpinHistoryRequest*>(p);
                      EXPECT_EQ(Str(t->GrabId()), "GrabId");
                      EXPECT_EQ(Str(t->LastSpinId()), "LastSpinId");
                  }},
        RoundTrip{"user_grab_SetUserGrabRequest", Tag::user_grab_SetUserGrabRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("RoomId");
                      auto v1 = b.CreateString("EntityId");
                      auto v2 = b.CreateString("GrabId");
                      // The costs are 5 and 6 and the odds below 6 and 7, so that a reversed list,
                      // or a number read from the neighbouring list, does not match what the check
                      // expects.
                      auto v3 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::item::CurrencyCost>>{
                          MakeCost(b, 5), MakeCost(b, 6)});
                      // Both entries use the same rarity, so the probability alone tells the first
                      // from the second.
                      auto v4 =
                          b.CreateVector(std::vector<flatbuffers::Offset<fbs::shop::RarityProbabilityPair>>{
                              fbs::shop::CreateRarityProbabilityPair(b, fbs::item::ItemRarity::Rare, 6),
                              fbs::shop::CreateRarityProbabilityPair(b, fbs::item::ItemRarity::Rare, 7)});
                      auto v5 = b.CreateVector(std::vector<flatbuffers::Offset<fbs::item::GameItem>>{
                          MakeItem(b, "Items-0"), MakeItem(b, "Items-1")});
                      auto v6 = b.CreateString("Title");
                      // Seven offsets go in by position. The cost, the probabilities and the items
                      // have different element types and cannot be mixed up, but the three ids and
                      // the title can; their texts tell them apart.
                      return fbs::networking::socket::shop::user_grab::CreateSetUserGrabRequest(
                                 b, v0, v1, v2, v3, v4, v5, v6)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::user_grab::SetUserGrabRequest*>(p);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->EntityId()), "EntityId");
                      EXPECT_EQ(Str(t->GrabId()), "GrabId");
                      // For each of the three lists the size is asserted before its elements are
                      // read, so a short list ends the check at that point.
                      ASSERT_EQ(t->Cost()->size(), 2u);
                      ExpectCost(t->Cost()->Get(0), 5);
                      ExpectCost(t->Cost()->Get(1), 6);
                      ASSERT_EQ(t->Probabilities()->size(), 2u);
                      ExpectOdds(t->Probabilities()->Get(0), 6);
                      ExpectOdds(t->Probabilities()->Get(1), 7);
                      ASSERT_EQ(t->Items()->size(), 2u);
                      ExpectItem(t->Items()->Get(0), "Items-0");
                      ExpectItem(t->Items()->Get(1), "Items-1");
                      EXPECT_EQ(Str(t->Title()), "Title");
                  }},
        RoundTrip{
            "user_grab_SpinUserGrabRequest", Tag::user_grab_SpinUserGrabRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("GrabId");
                // The count is a scalar and is passed in line after the id; it is written into the
                // table and needs no offset of its own.
                return fbs::networking::socket::shop::user_grab::CreateSpinUserGrabRequest(b, v0, 3).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::user_grab::SpinUserGrabRequest*>(p);
                EXPECT_EQ(Str(t->GrabId()), "GrabId");
                EXPECT_EQ(t->Count(), 3);
            }},
        RoundTrip{"lucky_wheel_GetLuckyWheelRequest", Tag::lucky_wheel_GetLuckyWheelRequest,
                  [](Builder& b)
                  {
                      // The namespace differs but the shape is that of the other requests without
                      // fields: the tag says what is asked, and the table stays empty.
                      fbs::networking::socket::shop::lucky_wheel::GetLuckyWheelRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{"lucky_wheel_SpinLuckyWheelRequest", Tag::lucky_wheel_SpinLuckyWheelRequest,
                  [](Builder& b)
                  {
                      fbs::networking::socket::shop::lucky_wheel::SpinLuckyWheelRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{
            "StarItemRequest", Tag::StarItemRequest,
            [](Builder& b)
            {
                // The two flags are passed in line, which is why the numbering jumps from v0 to
                // v3.
                auto v0 = b.CreateString("DescriptorId");
                auto v3 = MakeTemplateMetadata(b);
                // Star is sent as false on purpose. Its default is true, so false is the value
                // that has to be written to the table; true would be left out.
                return fbs::networking::socket::shop::CreateStarItemRequest(b, v0, false, true, v3).Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<const fbs::networking::socket::shop::StarItemRequest*>(p);
                EXPECT_EQ(Str(t->DescriptorId()), "DescriptorId");
                EXPECT_EQ(t->Star(), false);
                EXPECT_EQ(t->AccountBound(), true);
                ExpectTemplateMetadata(t->Metadata());
            }},
        RoundTrip{"SpinGachaRequestV2", Tag::SpinGachaRequestV2,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Id");
                      // None of the scalars here is a default, so they are written.
                      // GachaRules::BuildSpinRequest, tested further down, leaves the spin type at
                      // its default, which makes this entry the place where another spin type is
                      // seen to travel.
                      return fbs::networking::socket::shop::CreateSpinGachaRequestV2(
                                 b, v0, fbs::networking::socket::shop::FreeSpinType::GachaFreeSpin,
                                 fbs::networking::socket::shop::GachaSpinType::Male, 5)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::SpinGachaRequestV2*>(p);
                      EXPECT_EQ(Str(t->Id()), "Id");
                      EXPECT_EQ(t->FreeSpinType(),
                                fbs::networking::socket::shop::FreeSpinType::GachaFreeSpin);
                      EXPECT_EQ(t->SpinType(), fbs::networking::socket::shop::GachaSpinType::Male);
                      EXPECT_EQ(t->Count(), 5);
                  }},
        RoundTrip{"daily_videos_GetDailyVideoRewardRequest", Tag::daily_videos_GetDailyVideoRewardRequest,
                  [](Builder& b)
                  {
                      fbs::networking::socket::shop::daily_videos::GetDailyVideoRewardRequestBuilder builder(
                          b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{
            "daily_videos_ClaimDailyVideoRewardRequest", Tag::daily_videos_ClaimDailyVideoRewardRequest,
            [](Builder& b) {
                // Index 2 is used because 0 is the default and would be left out, as a later test
                // shows. With 2 the field must really be in the message.
                return fbs::networking::socket::shop::daily_videos::CreateClaimDailyVideoRewardRequest(b, 2)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<
                    const fbs::networking::socket::shop::daily_videos::ClaimDailyVideoRewardRequest*>(p);
                EXPECT_EQ(t->RewardIndex(), 2);
            }},
        RoundTrip{"GetIAPSaleRequest", Tag::GetIAPSaleRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Id");
                      return fbs::networking::socket::shop::CreateGetIAPSaleRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::shop::GetIAPSaleRequest*>(p);
                      EXPECT_EQ(Str(t->Id()), "Id");
                  }},
        RoundTrip{
            "marketplace_GetMarketplaceItemsRequest", Tag::marketplace_GetMarketplaceItemsRequest,
            [](Builder& b)
            {
                // The locals are numbered by their place among the arguments. Number 3 is the page
                // and 10 the sort order, which are scalars passed in line, so v3 and v10 do not
                // exist.
                auto v0 = b.CreateString("Name");
                // The second element is the enum value 0. Elements of a vector are stored whatever
                // their value, unlike scalar fields of a table, so the vector must come back with
                // two entries.
                auto v1 = b.CreateVector(std::vector<fbs::item::ItemRarity>{
                    static_cast<fbs::item::ItemRarity>(1), static_cast<fbs::item::ItemRarity>(0)});
                auto v2 = b.CreateVector(std::vector<fbs::item::ColorTag>{
                    static_cast<fbs::item::ColorTag>(1), static_cast<fbs::item::ColorTag>(0)});
                // The filter is a table that holds a vector, so the building goes from the inside
                // out: vector, filter, request. The lambda keeps that order in one place and
                // returns the finished filter.
                auto v4 = [&]
                {
                    auto n1_0 = b.CreateVector(std::vector<fbs::clothing::ClothingType>{
                        static_cast<fbs::clothing::ClothingType>(1)});
                    return fbs::networking::socket::shop::marketplace::CreateClothesFilter(b, n1_0);
                }();
                auto v5 = [&]
                {
                    auto n1_0 = b.CreateVector(
                        std::vector<fbs::furniture::FurnitureType>{fbs::furniture::FurnitureType::Seating});
                    return fbs::networking::socket::shop::marketplace::CreateFurnitureFilter(b, n1_0);
                }();
                // These two filters are built without any content. Their presence is what the
                // check asks for: a filter table that is there, even empty, differs from one that
                // was left out.
                auto v6 = fbs::networking::socket::shop::marketplace::CreateEmotesFilter(b);
                auto v7 = fbs::networking::socket::shop::marketplace::CreatePetsFilter(b);
                // Minimum and maximum differ by one, 10 and 11, so that a swap of the two prices
                // fails the check.
                auto v8 = MakeCost(b, 10);
                auto v9 = MakeCost(b, 11);
                auto v11 = b.CreateString("SearchAfter");
                return fbs::networking::socket::shop::marketplace::CreateGetMarketplaceItemsRequest(
                           b, v0, v1, v2, 5, v4, v5, v6, v7, v8, v9,
                           fbs::networking::socket::shop::marketplace::SortOption::OldestFirst, v11)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<
                    const fbs::networking::socket::shop::marketplace::GetMarketplaceItemsRequest*>(p);
                EXPECT_EQ(Str(t->Name()), "Name");
                ASSERT_EQ(t->Rarity()->size(), 2u);
                EXPECT_EQ(t->Rarity()->Get(0), static_cast<fbs::item::ItemRarity>(1));
                ASSERT_EQ(t->ColorTag()->size(), 2u);
                EXPECT_EQ(t->ColorTag()->Get(0), static_cast<fbs::item::ColorTag>(1));
                EXPECT_EQ(t->Page(), 5);
                // The filter is asserted to exist before its subtypes are read, and their number
                // before the first one is fetched; each read depends on the one before.
                ASSERT_NE(t->ClothesFilter(), nullptr);
                ASSERT_EQ(t->ClothesFilter()->Subtypes()->size(), 1u);
                EXPECT_EQ(t->ClothesFilter()->Subtypes()->Get(0),
                          static_cast<fbs::clothing::ClothingType>(1));
                ASSERT_NE(t->FurnitureFilter(), nullptr);
                ASSERT_EQ(t->FurnitureFilter()->Subtypes()->size(), 1u);
                EXPECT_EQ(t->FurnitureFilter()->Subtypes()->Get(0), fbs::furniture::FurnitureType::Seating);
                ASSERT_NE(t->EmotesFilter(), nullptr);
                ASSERT_NE(t->PetsFilter(), nullptr);
                ExpectCost(t->MinPrice(), 10);
                ExpectCost(t->MaxPrice(), 11);
                EXPECT_EQ(t->SortBy(), fbs::networking::socket::shop::marketplace::SortOption::OldestFirst);
                EXPECT_EQ(Str(t->SearchAfter()), "SearchAfter");
            }},
        RoundTrip{
            "marketplace_GetListingsRequest", Tag::marketplace_GetListingsRequest,
            [](Builder& b)
            {
                // The item travels whole as a child table. The page and the flag follow it in line
                // as scalars.
                auto v0 = MakeItem(b, "Item");
                return fbs::networking::socket::shop::marketplace::CreateGetListingsRequest(b, v0, 3, true)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::GetListingsRequest*>(p);
                ExpectItem(t->Item(), "Item");
                EXPECT_EQ(t->Page(), 3);
                EXPECT_EQ(t->IsNFI(), true);
            }},
        RoundTrip{
            "marketplace_GetMyListingsRequest", Tag::marketplace_GetMyListingsRequest,
            [](Builder& b)
            {
                // The text is the third argument, after the filter and the page, so it carries
                // number 2.
                auto v2 = b.CreateString("Query");
                return fbs::networking::socket::shop::marketplace::CreateGetMyListingsRequest(
                           b, fbs::shop::MyListingFilter::Active, 3, v2)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::GetMyListingsRequest*>(p);
                EXPECT_EQ(t->Status(), fbs::shop::MyListingFilter::Active);
                EXPECT_EQ(t->Page(), 3);
                EXPECT_EQ(Str(t->Query()), "Query");
            }},
        RoundTrip{
            "marketplace_BuyListingRequest", Tag::marketplace_BuyListingRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("ListingId");
                return fbs::networking::socket::shop::marketplace::CreateBuyListingRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::BuyListingRequest*>(p);
                EXPECT_EQ(Str(t->ListingId()), "ListingId");
            }},
        RoundTrip{
            "marketplace_GetListingMetadataRequest", Tag::marketplace_GetListingMetadataRequest,
            [](Builder& b)
            {
                // The item and the flag are those of GetListingsRequest without the page, but this
                // is a separate table under a tag of its own.
                auto v0 = MakeItem(b, "Item");
                return fbs::networking::socket::shop::marketplace::CreateGetListingMetadataRequest(b, v0,
                                                                                                   true)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::GetListingMetadataRequest*>(
                        p);
                ExpectItem(t->Item(), "Item");
                EXPECT_EQ(t->IsNFI(), true);
            }},
        RoundTrip{
            "marketplace_CreateListingRequest", Tag::marketplace_CreateListingRequest,
            [](Builder& b)
            {
                auto v0 = MakeItem(b, "Item");
                auto v1 = MakeCost(b, 3);
                auto v2 = b.CreateString("ExpiredListingId");
                // The doubled word is not a slip: the generated functions are named Create plus
                // the table's name, and the table itself is called CreateListingRequest.
                return fbs::networking::socket::shop::marketplace::CreateCreateListingRequest(b, v0, v1, v2)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::CreateListingRequest*>(p);
                ExpectItem(t->Item(), "Item");
                ExpectCost(t->Price(), 3);
                EXPECT_EQ(Str(t->ExpiredListingId()), "ExpiredListingId");
            }},
        RoundTrip{"marketplace_CollectListingsPaymentRequest", Tag::marketplace_CollectListingsPaymentRequest,
                  [](Builder& b)
                  {
                      // The ids and the flag are both set here, to see both travel.
                      // MarketplaceRules::BuildCollectPayment, tested further down, leaves the
                      // list empty when everything is collected.
                      auto v0 = b.CreateVectorOfStrings({"ListingIds-0", "ListingIds-1"});
                      return fbs::networking::socket::shop::marketplace::CreateCollectListingsPaymentRequest(
                                 b, v0, true)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<
                          const fbs::networking::socket::shop::marketplace::CollectListingsPaymentRequest*>(
                          p);
                      ExpectStrings(t->ListingIds(), {"ListingIds-0", "ListingIds-1"});
                      EXPECT_EQ(t->AllUncollected(), true);
                  }},
        RoundTrip{
            "marketplace_RemoveListingRequest", Tag::marketplace_RemoveListingRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("ListingId");
                return fbs::networking::socket::shop::marketplace::CreateRemoveListingRequest(b, v0).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::RemoveListingRequest*>(p);
                EXPECT_EQ(Str(t->ListingId()), "ListingId");
            }},
        RoundTrip{"RedeemCouponCodeRequest", Tag::RedeemCouponCodeRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Code");
                      return fbs::networking::socket::shop::CreateRedeemCouponCodeRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::RedeemCouponCodeRequest*>(p);
                      EXPECT_EQ(Str(t->Code()), "Code");
                  }},
        RoundTrip{
            "BuyItemCollectionOfferRequestV2", Tag::BuyItemCollectionOfferRequestV2,
            [](Builder& b)
            {
                auto v0 = b.CreateString("ItemCollectionId");
                // Section, offer and amount are three neighbouring numbers of which the compiler
                // would accept any order, so they are given three different values. None is 0,
                // which would be left out of the table.
                return fbs::networking::socket::shop::CreateBuyItemCollectionOfferRequestV2(b, v0, 3, 4, 5)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::BuyItemCollectionOfferRequestV2*>(p);
                EXPECT_EQ(Str(t->ItemCollectionId()), "ItemCollectionId");
                EXPECT_EQ(t->SectionIndex(), 3);
                EXPECT_EQ(t->OfferIndex(), 4);
                EXPECT_EQ(t->Amount(), 5);
            }},
        RoundTrip{
            "marketplace_GetNewlyAvailableItemsRequest", Tag::marketplace_GetNewlyAvailableItemsRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("GrabId");
                return fbs::networking::socket::shop::marketplace::CreateGetNewlyAvailableItemsRequest(b, v0)
                    .Union();
            },
            [](const void* p)
            {
                const auto* t = static_cast<
                    const fbs::networking::socket::shop::marketplace::GetNewlyAvailableItemsRequest*>(p);
                EXPECT_EQ(Str(t->GrabId()), "GrabId");
            }},
        RoundTrip{"marketplace_GetFeaturedContentRequest", Tag::marketplace_GetFeaturedContentRequest,
                  [](Builder& b)
                  {
                      // An empty table once more; the union member's tag is the whole request.
                      fbs::networking::socket::shop::marketplace::GetFeaturedContentRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }},
        RoundTrip{
            "marketplace_GetHotItemsRequest", Tag::marketplace_GetHotItemsRequest,
            [](Builder& b)
            { return fbs::networking::socket::shop::marketplace::CreateGetHotItemsRequest(b, 2).Union(); },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::shop::marketplace::GetHotItemsRequest*>(p);
                // Page 2 rather than the first page: page 0 would not be written, and the reader
                // would see 0 whether or not the field works.
                EXPECT_EQ(t->Page(), 2);
            }},
        RoundTrip{"SetWishListItemRequest", Tag::SetWishListItemRequest,
                  [](Builder& b)
                  {
                      auto v0 = MakeItem(b, "Item");
                      // Remove is sent as true because false is its default. Adding an item is the
                      // form with the field left out, as a later test shows.
                      return fbs::networking::socket::shop::CreateSetWishListItemRequest(b, v0, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::SetWishListItemRequest*>(p);
                      ExpectItem(t->Item(), "Item");
                      EXPECT_EQ(t->Remove(), true);
                  }},
        RoundTrip{"GetWishListRequest", Tag::GetWishListRequest,
                  [](Builder& b)
                  {
                      // The wish list request resembles the marketplace query but is a table of
                      // its own, with filters and sort options from the shop namespace. It starts
                      // with a user id and has neither colours nor a search cursor, so the places
                      // of its arguments differ.
                      auto v0 = b.CreateString("UserId");
                      auto v1 = b.CreateString("Name");
                      auto v2 = b.CreateVector(std::vector<fbs::item::ItemRarity>{
                          static_cast<fbs::item::ItemRarity>(1), static_cast<fbs::item::ItemRarity>(0)});
                      // The filters are made without subtypes. The check asks whether they are
                      // present, which is all that this entry sets.
                      auto v4 = fbs::networking::socket::shop::CreateClothesFilter(b);
                      auto v5 = fbs::networking::socket::shop::CreateFurnitureFilter(b);
                      auto v6 = fbs::networking::socket::shop::CreateEmotesFilter(b);
                      auto v7 = fbs::networking::socket::shop::CreatePetsFilter(b);
                      auto v8 = MakeCost(b, 10);
                      auto v9 = MakeCost(b, 11);
                      return fbs::networking::socket::shop::CreateGetWishListRequest(
                                 b, v0, v1, v2, 5, v4, v5, v6, v7, v8, v9,
                                 fbs::networking::socket::shop::SortOption::OldestFirst)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::shop::GetWishListRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(Str(t->Name()), "Name");
                      ASSERT_EQ(t->Rarity()->size(), 2u);
                      EXPECT_EQ(t->Rarity()->Get(0), static_cast<fbs::item::ItemRarity>(1));
                      EXPECT_EQ(t->Page(), 5);
                      // Presence is asserted for four filters that were passed side by side. Their
                      // types differ, so a swap would not compile, but one that was dropped is
                      // found here.
                      ASSERT_NE(t->ClothesFilter(), nullptr);
                      ASSERT_NE(t->FurnitureFilter(), nullptr);
                      ASSERT_NE(t->EmotesFilter(), nullptr);
                      ASSERT_NE(t->PetsFilter(), nullptr);
                      ExpectCost(t->MinPrice(), 10);
                      ExpectCost(t->MaxPrice(), 11);
                      EXPECT_EQ(t->SortBy(), fbs::networking::socket::shop::SortOption::OldestFirst);
                  }},
        RoundTrip{"LoadWishListRequest", Tag::LoadWishListRequest,
                  [](Builder& b)
                  {
                      // Nothing is sent along, not even a user id, unlike the paged
                      // GetWishListRequest above.
                      fbs::networking::socket::shop::LoadWishListRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

// A fixed moment for the tests that turn seconds counted from a message's arrival into points in
// time. With a constant instead of the running clock, results can be compared exactly: 90 seconds
// later is ReceivedAt + 90s.
const std::chrono::system_clock::time_point ReceivedAt{std::chrono::seconds{1'800'000'000}};

// Collects log lines for as long as it lives, and keeps the console quiet meanwhile. The handler
// captures this, so a copy would go on writing into the first object's Lines; it is meant to be a
// local variable and not to be copied or moved.
struct LogCapture
{
    // One entry for each call of the handler, in the order of the calls. The log type is dropped,
    // so tests can judge the text and the number of lines but not their severity.
    std::vector<std::string> Lines;
    // Kept as a member, so that the destructor can hand RemoveHandler the very object that the
    // constructor registered.
    Zenvar::Engine::Debug::Handler Handler{[this](Zenvar::Engine::LogType, const std::string& line)
                                           { Lines.push_back(line); }};
    LogCapture()
    {
        // The console is silenced before the handler is added, so that output provoked on purpose
        // does not clutter the test run.
        Zenvar::Engine::Debug::SetConsoleOutput(false);
        Zenvar::Engine::Debug::AddHandler(Handler);
    }
    ~LogCapture()
    {
        // The handler is removed first, while Lines still exists. A handler left registered would
        // write into a destroyed object at the next log line of another test.
        Zenvar::Engine::Debug::RemoveHandler(Handler);
        // Switches the console on without looking at how it was set before, so of two captures
        // that overlap, the first to end would turn the output back on for the other.
        Zenvar::Engine::Debug::SetConsoleOutput(true);
    }
};

// Spot checks where the two number series part. Taking the request's tag for the reply's would
// work up to 28 and then find events: client tag 29 would lead to server tag 29, which is
// user_grab_UserGrabUpdatedEvent.
TEST(ShopServiceSchema, RepliesFromTag29OnAreNotTheRequestsTags)
{
    EXPECT_EQ(ShopServiceReplies::ReplyTo(Tag::lucky_wheel_GetLuckyWheelRequest),
              AnyServerContent::lucky_wheel_GetLuckyWheelResponse);
    // Spells out the number for the case above: request 29, reply 32, because three events come in
    // between.
    EXPECT_EQ(static_cast<int>(AnyServerContent::lucky_wheel_GetLuckyWheelResponse), 32);
    // A V2 request, tag 32, is answered by the V2 reply, tag 35, and the first form, tag 9, by the
    // first reply, also 9. Mixing the two forms would hand the caller a table of another type.
    EXPECT_EQ(ShopServiceReplies::ReplyTo(Tag::SpinGachaRequestV2), AnyServerContent::SpinGachaResponseV2);
    EXPECT_EQ(ShopServiceReplies::ReplyTo(Tag::SpinGachaRequest), AnyServerContent::SpinGachaResponse);
    // This event takes a number in the middle of the replies, so the replies behind it are four
    // above their requests and no longer three.
    EXPECT_EQ(static_cast<int>(AnyServerContent::ItemCollectionStockUpdateEvent), 51);
}

// Covers the tables that the request list cannot reach: events that the server sends unasked, and
// a content table whose tag is not set. The payload is wrapped as a server frame here, not as a
// client one.
TEST(ShopServiceSchema, EventsAndFieldlessRepliesReadFromServerFrames)
{
    // The payload is kept in a named variable for the whole test, because the event read from it
    // is a pointer into its memory.
    const auto stock = ServerPayload<ServerContent>(
        ServerServiceType::Shop, AnyServerContent::ItemCollectionStockUpdateEvent,
        [](Builder& b)
        { return CreateItemCollectionStockUpdateEventDirect(b, "ic-1", 0, 2, 5, 40).Union(); });
    // The typed accessor compares the tag first and gives null if it names another member. The
    // assertion below therefore covers the tag and the presence of the table in one step.
    const auto* event = stock->Content_as_ItemCollectionStockUpdateEvent();
    ASSERT_NE(event, nullptr);
    // Section 0 and offer 2 are counted from zero. Stock and total are 5 and 40, different
    // numbers, so that one cannot pass for the other.
    EXPECT_EQ(event->SectionIdx(), 0);
    EXPECT_EQ(event->OfferIdx(), 2);
    EXPECT_EQ(event->Stock(), 5u);
    EXPECT_EQ(event->TotalCollectionStock(), 40u);
    // This event is built without any fields, so all there is to see is that it arrives under its
    // tag as a table and not as null.
    const auto overrides =
        ServerPayload<ServerContent>(ServerServiceType::Shop, AnyServerContent::ItemOverrideUpdateEvent,
                                     [](Builder& b) { return CreateItemOverrideUpdateEvent(b).Union(); });
    EXPECT_NE(overrides->Content_as_ItemOverrideUpdateEvent(), nullptr);
    // Without a content the tag field is absent and reads as NONE, the value 0 that FlatBuffers
    // keeps free in each union. A reader has to treat that as an empty message rather than as
    // member number 1.
    auto noTag = Build<ServerContent>([](Builder& b) { return CreateServerContent(b); });
    EXPECT_EQ(noTag.Root<ServerContent>().Content_type(), AnyServerContent::NONE);
}

// Looks below the values at what is stored. FlatBuffers leaves out scalars that equal their
// default, and a reader cannot tell by the value alone, so HasSlot asks whether the field is
// there. The slot number is the field's place in the table, counted from 0.
TEST(ShopServiceSchema, RequestsKeepTheirListsAndLeaveDefaultsOut)
{
    auto sell = Build<SellItemsRequest>(
        [](Builder& b)
        {
            // A pointer to an empty vector writes a vector with no elements, whereas a null
            // pointer would leave the field out. The two look different to the reader: size 0
            // here, null there.
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> none;
            return CreateSellItemsRequestDirect(b, &none);
        });
    ASSERT_NE(sell.Root<SellItemsRequest>().Items(), nullptr);
    EXPECT_EQ(sell.Root<SellItemsRequest>().Items()->size(), 0u);

    // One paid spin: the id in slot 0 is written, while the free spin type None and the spin type
    // in slots 1 and 2 equal their defaults and are left out.
    auto spin = Build<SpinGachaRequestV2>(
        [](Builder& b) { return GachaRules::BuildSpinRequest(b, "gacha-1", FreeSpinType::None, 1); });
    const auto& paid = spin.Root<SpinGachaRequestV2>();
    EXPECT_TRUE(HasSlot(&paid, 0));
    EXPECT_FALSE(HasSlot(&paid, 1));
    EXPECT_FALSE(HasSlot(&paid, 2));
    // The count is read by value. It comes back as 1 whether it was stored or filled in from a
    // default, so no claim about its slot is made here.
    EXPECT_EQ(paid.Count(), 1);

    // The first offer of the first section has index 0 twice. Both indices are left out, and a
    // reader gets 0 for them from the defaults.
    auto offer = Build<BuyItemCollectionOfferRequestV2>(
        [](Builder& b) { return CreateBuyItemCollectionOfferRequestV2Direct(b, "ic-1", 0, 0, 1); });
    EXPECT_FALSE(HasSlot(&offer.Root<BuyItemCollectionOfferRequestV2>(), 1));
    EXPECT_FALSE(HasSlot(&offer.Root<BuyItemCollectionOfferRequestV2>(), 2));

    // The usual reading of an absent bool as false does not hold for this field: starring an item
    // sends no flag at all.
    auto star =
        Build<StarItemRequest>([](Builder& b) { return CreateStarItemRequestDirect(b, "hat", true); });
    EXPECT_FALSE(HasSlot(&star.Root<StarItemRequest>(), 1)) << "true is the default of Star";
    EXPECT_TRUE(star.Root<StarItemRequest>().Star());
    // Taking the star away is the case that must be written. If false were dropped like other
    // bools, the server would read true and star the item instead.
    auto unstar =
        Build<StarItemRequest>([](Builder& b) { return CreateStarItemRequestDirect(b, "hat", false); });
    EXPECT_TRUE(HasSlot(&unstar.Root<StarItemRequest>(), 1));
    EXPECT_FALSE(unstar.Root<StarItemRequest>().Star());

    // No page id is given, so the string field is absent, not empty. This differs from the
    // marketplace query further down, which writes an empty name.
    auto page = Build<GetShopPageRequest>([](Builder& b) { return CreateGetShopPageRequest(b); });
    EXPECT_FALSE(HasSlot(&page.Root<GetShopPageRequest>(), 0));

    // Adding to the wish list means Remove is false, its default, so slot 1 stays empty and the
    // message holds just the item.
    auto add = Build<SetWishListItemRequest>(
        [](Builder& b) { return CreateSetWishListItemRequest(b, MakeItem(b, "hat"), false); });
    EXPECT_FALSE(HasSlot(&add.Root<SetWishListItemRequest>(), 1));

    // The first reward has index 0 and is claimed by a table without any field, which reads back
    // as 0.
    auto claim = Build<daily_videos::ClaimDailyVideoRewardRequest>(
        [](Builder& b) { return daily_videos::CreateClaimDailyVideoRewardRequest(b, 0); });
    EXPECT_FALSE(HasSlot(&claim.Root<daily_videos::ClaimDailyVideoRewardRequest>(), 0));
    EXPECT_EQ(claim.Root<daily_videos::ClaimDailyVideoRewardRequest>().RewardIndex(), 0);

    // These fields are required by the schema: the pair lacks its sale id, and the coupon request
    // its code. Creating the table throws at once instead of producing a message that the other
    // side could not accept.
    Builder builder;
    EXPECT_THROW(CreateIAPIdSaleIdPairDirect(builder, "iap-1"), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateRedeemCouponCodeRequest(builder), Zenvar::InvalidOperationException);
}

// Replies in which nothing, or next to nothing, was set. Child tables and vectors come back as
// null and must be tested before use, while scalars come back as their defaults.
TEST(ShopServiceSchema, RepliesWithoutTheirPartsReadAsNone)
{
    auto buy = Build<BuyItemResponse>([](Builder& b) { return CreateBuyItemResponse(b); });
    EXPECT_EQ(buy.Root<BuyItemResponse>().Item(), nullptr);
    EXPECT_EQ(buy.Root<BuyItemResponse>().Wallet(), nullptr);
    auto links =
        Build<GetShopPageLinksResponse>([](Builder& b) { return CreateGetShopPageLinksResponse(b); });
    // An absent list is null and not an empty vector, so code that loops over it has to check the
    // pointer first.
    EXPECT_EQ(links.Root<GetShopPageLinksResponse>().ItemLinks(), nullptr);
    auto lucky = Build<lucky_wheel::SpinLuckyWheelResponse>(
        [](Builder& b) { return lucky_wheel::CreateSpinLuckyWheelResponse(b); });
    // With no fields the spin type reads as FreeSpin and the waiting time as 0 seconds, so the
    // next spin is due at the moment of receipt itself.
    const auto next =
        LuckyWheelRules::NextSpinOf(lucky.Root<lucky_wheel::SpinLuckyWheelResponse>(), ReceivedAt);
    EXPECT_EQ(next.Type, fbs::shop::LuckyWheelSpinType::FreeSpin);
    EXPECT_EQ(next.DueAt, ReceivedAt);
    // The 3600 fills a scalar, the rewards are not passed at all; a reply can thus hold a time and
    // still no list.
    auto videos = Build<daily_videos::GetDailyVideoRewardResponse>(
        [](Builder& b) { return daily_videos::CreateGetDailyVideoRewardResponse(b, 3600); });
    EXPECT_EQ(videos.Root<daily_videos::GetDailyVideoRewardResponse>().Rewards(), nullptr);
    // Success is the default code, so a reply in which nothing was set claims success while its
    // success part is null. The code alone does not prove that there is a part to read.
    auto offer = Build<BuyItemCollectionOfferResponseV2>(
        [](Builder& b) { return CreateBuyItemCollectionOfferResponseV2(b); });
    EXPECT_EQ(offer.Root<BuyItemCollectionOfferResponseV2>().Code(), BuyItemCollectionOfferCodeType::Success);
    EXPECT_EQ(offer.Root<BuyItemCollectionOfferResponseV2>().Success(), nullptr);
}

// The session metadata with no field set, as read by each consumer in turn: plain accessors, the
// HUD features and the lucky wheel. None of them may fail on it.
TEST(ShopSessionMetadata, AnEmptyBlobReadsAsNothingNew)
{
    auto metadata = Build<fbs::shop::ShopSessionMetadata>(
        [](Builder& b) { return fbs::shop::CreateShopSessionMetadata(b); });
    const auto& read = metadata.Root<fbs::shop::ShopSessionMetadata>();
    EXPECT_FALSE(read.HasNewFeaturedGachas() || read.HasNewCashSales() || read.ShouldShowSalesPopup());
    EXPECT_EQ(read.UnseenItemDescriptorIds(), nullptr);
    EXPECT_EQ(read.RoomBoostTokenICId(), nullptr);
    EXPECT_EQ(read.UgcGrabTaxPct(), 0);
    // The feature list is absent here, not empty, so Read has to cope with a null vector as well
    // as with one without entries.
    EXPECT_TRUE(ShopHudFeatures::Read(&read).empty());
    // The same defaults as for a spin reply without fields: a free spin, due after 0 seconds, so
    // at once.
    const auto next = LuckyWheelRules::NextSpinOf(read, ReceivedAt);
    EXPECT_EQ(next.Type, fbs::shop::LuckyWheelSpinType::FreeSpin);
    EXPECT_EQ(next.DueAt, ReceivedAt);
}

// Makes a metadata message with one HUD feature for each tag, in the order given. The tag decides
// what goes into the union, so a test can also ask for tags the client does not know.
Buffer HudMetadata(std::vector<fbs::shop::hud_head::ShopHudFeatureContent> tags)
{
    using namespace fbs::shop::hud_head;
    // The builder function captures by value, so it owns its copy of the tags.
    return Build<fbs::shop::ShopSessionMetadata>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<ShopHudFeature>> entries;
            // Counts the V2 marketplace features so that they come out different: the first gets
            // tax 5 and minimum price 10, the second tax 10 and minimum price 20. A test can then
            // tell which of them was picked.
            int marketplaces = 0;
            for (auto tag : tags)
            {
                // Holds the union's table with its type erased. It is assigned on every path
                // through the switch, so an entry is not written with a tag but no content.
                flatbuffers::Offset<void> content;
                switch (tag)
                {
                case ShopHudFeatureContent::MarketplaceHudFeatureV2:
                {
                    // Raised before it is used, so the first feature counts as 1 and does not get
                    // a tax and price of 0.
                    ++marketplaces;
                    std::vector<flatbuffers::Offset<fbs::item::CurrencyCost>> min{
                        MakeCost(b, 10 * marketplaces)};
                    // Just the minimum prices are passed. The maximum prices stay absent, which a
                    // test below expects to read as an empty list.
                    auto limits = CreateListingPriceConstraintsDirect(b, &min);
                    // The entry names a rarity but no limits, to show how a rarity without
                    // constraints of its own is read.
                    std::vector<flatbuffers::Offset<RarityListingPriceConstraints>> byRarity{
                        CreateRarityListingPriceConstraints(b, fbs::item::ItemRarity::Epic)};
                    // The cast is there because the tax is a byte on the wire. With 5 for each
                    // marketplace feature, the value would fit for up to 51 of them.
                    content = CreateMarketplaceHudFeatureV2Direct(b, static_cast<uint8_t>(5 * marketplaces),
                                                                  limits, &byRarity)
                                  .Union();
                    break;
                }
                case ShopHudFeatureContent::ShopBannerFeature:
                    content =
                        CreateShopBannerFeatureDirect(b, "banner-1", "Sale", "Now", "zenvar://shop", 3, true)
                            .Union();
                    break;
                case ShopHudFeatureContent::MarketplaceHudFeature:
                    // The legacy feature has no table of this client; any table stands for it.
                    content = fbs::shop::hud_head::CreateLuckyWheelHudFeature(b).Union();
                    break;
                // Every other tag gets the lucky wheel's table, even when the tag says something
                // else. This is enough where a feature is recognised by its tag alone, but a test
                // that reads fields of such a feature needs a case of its own here.
                default:
                    content = fbs::shop::hud_head::CreateLuckyWheelHudFeature(b).Union();
                    break;
                }
                // The tag and the content are stored side by side, and nothing in this call checks
                // that they match. That is what lets the helper write an unknown tag.
                entries.push_back(CreateShopHudFeature(b, tag, content));
            }
            // The vector has to be finished before the metadata builder opens its table on the
            // next line; creating it in between would be nested building.
            auto vector = b.CreateVector(entries);
            fbs::shop::ShopSessionMetadataBuilder metadata(b);
            metadata.add_HudHeadFeatures(vector);
            return metadata.Finish();
        });
}

// Three features go in: V2, legacy, V2. The legacy one is dropped without a word, both V2 ones are
// kept in order, and a search by kind yields the first.
TEST(ShopHudFeatures, TheMarketplaceTakesTheFirstOfItsFeatures)
{
    using fbs::shop::hud_head::ShopHudFeatureContent;
    // Installed before Read runs, so that a line logged about the legacy feature would be caught;
    // the test wants none.
    LogCapture log;
    const auto metadata = HudMetadata({ShopHudFeatureContent::MarketplaceHudFeatureV2,
                                       ShopHudFeatureContent::MarketplaceHudFeature,
                                       ShopHudFeatureContent::MarketplaceHudFeatureV2});
    const auto features = ShopHudFeatures::Read(&metadata.Root<fbs::shop::ShopSessionMetadata>());
    ASSERT_EQ(features.size(), 2u) << "the legacy marketplace feature leaves no trace";
    EXPECT_TRUE(log.Lines.empty());
    const auto* first = ShopHudFeatures::FirstOf(features, ShopHudFeatureContent::MarketplaceHudFeatureV2);
    // FirstOf returns a pointer into the vector it was given, not a copy. The vector must
    // therefore outlive the pointer and must not be changed while it is in use.
    ASSERT_EQ(first, &features[0]);
    // Tax 5 and, below, price 10 belong to the first feature. The second would show 10 and 20.
    EXPECT_EQ(first->TaxPercentage, 5);
    ASSERT_EQ(first->PriceConstraints.MinPrices.size(), 1u);
    EXPECT_EQ(first->PriceConstraints.MinPrices[0].Amount, 10);
    // The maximum prices were not written. They are turned into an empty list, so users of the
    // feature can loop over it without testing for null.
    EXPECT_TRUE(first->PriceConstraints.MaxPrices.empty());
    ASSERT_EQ(first->RarityPriceConstraints.size(), 1u);
    // The rarity is kept although it has no limits attached. The entry is not dropped; it simply
    // holds empty lists.
    EXPECT_EQ(first->RarityPriceConstraints[0].Rarity, fbs::item::ItemRarity::Epic);
    EXPECT_TRUE(first->RarityPriceConstraints[0].Constraints.MinPrices.empty())
        << "absent limits are no limits";
}

// A newer server may send a kind of feature this client has no name for. It must not break the
// rest, so it yields no feature but leaves one line in the log.
TEST(ShopHudFeatures, AnUnknownFeatureIsLoggedAndSkipped)
{
    LogCapture log;
    const auto metadata = HudMetadata({static_cast<fbs::shop::hud_head::ShopHudFeatureContent>(9)});
    EXPECT_TRUE(ShopHudFeatures::Read(&metadata.Root<fbs::shop::ShopSessionMetadata>()).empty());
    // The whole log is compared, so there must be exactly one line. The kind is shown as the
    // number 9, since a value outside the enum has no name to print.
    EXPECT_EQ(log.Lines, std::vector<std::string>{"9 data type not supported"});
}

// Features of different kinds stay in the order of the message. The first and third carry content
// of another type than their tag names, which does no harm as just their kind is looked at.
TEST(ShopHudFeatures, BannersAndHeadsBecomeFeaturesInOrder)
{
    using fbs::shop::hud_head::ShopHudFeatureContent;
    const auto metadata =
        HudMetadata({ShopHudFeatureContent::DailyVideosHudFeature, ShopHudFeatureContent::ShopBannerFeature,
                     ShopHudFeatureContent::OfferWallsFeature});
    const auto features = ShopHudFeatures::Read(&metadata.Root<fbs::shop::ShopSessionMetadata>());
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].Kind, ShopHudFeatureContent::DailyVideosHudFeature);
    // The banner's fields are taken over as they were written by HudMetadata, including the link
    // that is opened from it.
    EXPECT_EQ(features[1].Title, "Sale");
    EXPECT_EQ(features[1].ActionUrl, "zenvar://shop");
    EXPECT_TRUE(features[1].HasNew);
    // Has looks for a kind anywhere in the list, here in the last place. The lucky wheel is not
    // found, although its table served as filler for two of the entries: the tag counts, not the
    // content.
    EXPECT_TRUE(ShopHudFeatures::Has(features, ShopHudFeatureContent::OfferWallsFeature));
    EXPECT_FALSE(ShopHudFeatures::Has(features, ShopHudFeatureContent::LuckyWheelHudFeature));
}

// Makes a gacha from just the parts its rules look at. Ad spin, price, prizes and won ids can be
// set independently of each other, so a test can also build combinations that do not fit together,
// such as a won id that is no prize.
Buffer Gacha(bool adSpin, uint8_t freeSpins, std::optional<fbs::item::CurrencyType> price, bool exclusiveGold,
             std::vector<const char*> prizes = {}, std::vector<const char*> won = {})
{
    return Build<fbs::shop::Gacha>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> rewards;
            for (const char* id : prizes)
                rewards.push_back(MakeItem(b, id));
            // CreateVectorOfStrings is given strings here, so the C strings are copied first. The
            // ids need not match any prize.
            std::vector<std::string> wonIds(won.begin(), won.end());
            // Everything that is not a scalar is created before the gacha's builder is opened
            // below. Moving one of these lines past it would nest one object in another.
            auto rewardsVector = b.CreateVector(rewards);
            auto wonVector = b.CreateVectorOfStrings(wonIds);
            // An offset of 0 stands for no object, and adding it to a table leaves the field out.
            // A gacha without a price thus has no cost at all, not a cost of 0.
            auto cost = price ? fbs::item::CreateCurrencyCost(b, 100, *price) : 0;
            // The numbers are the seconds to the next renewal, 3600, one spin used and a limit of
            // three, so two ad spins are left whenever this part is present.
            auto ad = adSpin ? fbs::shop::CreateGachaAdSpin(b, 60, 3600, 1, 3) : 0;
            fbs::shop::GachaBuilder gacha(b);
            gacha.add_Cost(cost);
            gacha.add_NumFreeSpins(freeSpins);
            gacha.add_Rewards(rewardsVector);
            gacha.add_ItemsWon(wonVector);
            gacha.add_AdSpin(ad);
            gacha.add_ExclusiveGoldGrab(exclusiveGold);
            return gacha.Finish();
        });
}

// The buttons follow an order of precedence: an ad spin comes before free spins, and these before
// the price. The calls take away one reason after the other. Each temporary buffer lives to the
// end of its full expression, so the reference that Root gives stays good during the call.
TEST(GachaRules, SpinButtonsFollowAdsFreeSpinsAndThePrice)
{
    using fbs::item::CurrencyType;
    using Buttons = GachaRules::SpinButtons;
    // Ad spin, 3 free spins and a gold price are all there; the ad spin wins.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(true, 3, CurrencyType::Gold, false).Root<fbs::shop::Gacha>()),
              Buttons::AdSpin);
    // The same without the ad spin: the 3 free spins now decide, although there is still a price.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(false, 3, CurrencyType::Gold, false).Root<fbs::shop::Gacha>()),
              Buttons::FreeSpin);
    // No ad and no free spins are left, so the price decides, and gold has buttons of its own.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(false, 0, CurrencyType::Gold, false).Root<fbs::shop::Gacha>()),
              Buttons::GoldSpins);
    // The price is in gold again, but the gacha is marked as exclusive to gold, which leads to the
    // general currency buttons instead of the gold ones.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(false, 0, CurrencyType::Gold, true).Root<fbs::shop::Gacha>()),
              Buttons::CurrencySpins);
    // A currency other than gold takes the general buttons without needing the mark.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(false, 0, CurrencyType::Bubbles, false).Root<fbs::shop::Gacha>()),
              Buttons::CurrencySpins);
    // Without a price there is nothing to spin with, and no button is shown. An absent cost must
    // not be taken for a price of 0.
    EXPECT_EQ(GachaRules::ButtonsOf(Gacha(false, 0, std::nullopt, false).Root<fbs::shop::Gacha>()),
              Buttons::None);
}

// The won flags run parallel to the prizes: one flag for each prize, in the prizes' order, found
// by comparing ids.
TEST(GachaRules, PrizesAreWonByTheirItemId)
{
    const auto gacha =
        Gacha(false, 0, std::nullopt, false, {"hat", "cap", "bag", "pin"}, {"cap", "cap", "ring"});
    const auto& read = gacha.Root<fbs::shop::Gacha>();
    // "cap" is listed twice and "ring" names no prize: one prize is won.
    EXPECT_EQ(GachaRules::WonFlagsOf(read), (std::vector<bool>{false, true, false, false}));
    EXPECT_DOUBLE_EQ(GachaRules::CompletionShare(read), 3.0 / 4.0);
    // There is a won id but no prize. A division by the number of prizes would be a division by
    // zero here, so the share is set to 0.
    const auto empty = Gacha(false, 0, std::nullopt, false, {}, {"cap"});
    EXPECT_DOUBLE_EQ(GachaRules::CompletionShare(empty.Root<fbs::shop::Gacha>()), 0.0)
        << "no prizes, no share";
    // The helper does not set a completion reward, so the gacha has none, however many of its
    // prizes are won.
    EXPECT_FALSE(GachaRules::HasCompletionReward(read));
}

// Turns the counters of an ad spin into what the screen needs. The result is still used after its
// temporary buffer is gone, so it has to hold plain values and no pointers into the message.
TEST(GachaRules, AdSpinsLastWhileThePeriodHasSpinsLeft)
{
    auto adSpin = [](uint32_t used, uint32_t max)
    {
        return Build<fbs::shop::GachaAdSpin>(
            [=](Builder& b) { return fbs::shop::CreateGachaAdSpin(b, 90, 3600, used, max); });
    };
    // One of three spins is used, so 3 - 1 = 2 are left. The renewal is 90 seconds away, counted
    // from the time of receipt that the caller hands in.
    const auto open = GachaRules::AdSpinOf(adSpin(1, 3).Root<fbs::shop::GachaAdSpin>(), ReceivedAt);
    EXPECT_TRUE(open.Available);
    EXPECT_EQ(open.SpinsLeft, 2u);
    EXPECT_EQ(open.NextRenewalAt, ReceivedAt + 90s);
    // Four used with a limit of three. The counters are unsigned, so 3 - 4 would wrap round to
    // 4294967295; the result has to stop at 0 and not offer a spin.
    const auto usedUp = GachaRules::AdSpinOf(adSpin(4, 3).Root<fbs::shop::GachaAdSpin>(), ReceivedAt);
    EXPECT_FALSE(usedUp.Available);
    EXPECT_EQ(usedUp.SpinsLeft, 0u);
}

// The window is open at both ends. Its start and end are given as seconds from receipt, and the
// moment to judge is passed in separately from the time of receipt.
TEST(GachaRules, ALimitedTimeOfferIsLiveStrictlyInsideItsWindow)
{
    // The helper takes start and end in their natural order, while the generated function wants
    // the end before the start. Both are plain ints, so calling that function directly invites a
    // swap.
    auto offer = [](int startsIn, int expiresIn)
    {
        return Build<fbs::shop::GachaLimitedTimeKompu>(
            [=](Builder& b) { return fbs::shop::CreateGachaLimitedTimeKompu(b, 0, expiresIn, startsIn); });
    };
    // A window from 0 to 0, as an offer without times reads, contains no moment at all.
    EXPECT_FALSE(
        GachaRules::IsLive(offer(0, 0).Root<fbs::shop::GachaLimitedTimeKompu>(), ReceivedAt, ReceivedAt));
    // The window starts at receipt, and the moment asked about is that very start, which does not
    // count as inside.
    EXPECT_FALSE(
        GachaRules::IsLive(offer(0, 60).Root<fbs::shop::GachaLimitedTimeKompu>(), ReceivedAt, ReceivedAt));
    // One second later the same window, 0 to 60, is live.
    EXPECT_TRUE(GachaRules::IsLive(offer(0, 60).Root<fbs::shop::GachaLimitedTimeKompu>(), ReceivedAt,
                                   ReceivedAt + 1s));
    // This one started 10 seconds before receipt. The moment is its end, 60 seconds after receipt,
    // and the end is outside as well.
    EXPECT_FALSE(GachaRules::IsLive(offer(-10, 60).Root<fbs::shop::GachaLimitedTimeKompu>(), ReceivedAt,
                                    ReceivedAt + 60s));
}

// Makes a spin reply with three fixed rewards, and with a gacha and bonus groups as wanted. Each
// pair in bonus is one group: its type and the ids of its items.
Buffer SpinReply(bool withGacha, std::vector<std::pair<GachaBonusRewardType, std::vector<const char*>>> bonus)
{
    return Build<SpinGachaResponseV2>(
        [=](Builder& b)
        {
            // A rare item stands between two common ones, so that sorting by rarity changes the
            // order and the order within one rarity can still be seen.
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> rewards{
                MakeItem(b, "common-hat"), MakeItem(b, "rare-cap"), MakeItem(b, "common-bag")};
            std::vector<flatbuffers::Offset<SpinGachaBonusReward>> groups;
            for (const auto& [type, ids] : bonus)
            {
                // Lives for one pass of the loop. That is enough, because the Direct function
                // copies the offsets into the message before it returns.
                std::vector<flatbuffers::Offset<fbs::item::GameItem>> items;
                for (const char* id : ids)
                    items.push_back(MakeItem(b, id));
                groups.push_back(CreateSpinGachaBonusRewardDirect(b, type, &items));
            }
            auto gacha = withGacha ? fbs::shop::CreateGachaDirect(b, "gacha-1") : 0;
            // The second number is the gold: a test below reads 20 for it.
            auto wallet = fbs::user::CreateWallet(b, 10, 20);
            // With no bonus the list is passed as null and left out of the message, instead of
            // being written empty. The tests without bonus thus cover the absent field.
            return CreateSpinGachaResponseV2Direct(b, wallet, gacha, &rewards, 0,
                                                   bonus.empty() ? nullptr : &groups);
        });
}

// A reply may lack the gacha it belongs to. The result then has a null there, and wallet and
// rewards are still delivered, so the caller has to check the gacha before using it.
TEST(GachaRules, ASpinReplyWithoutItsGachaStillGivesAResult)
{
    const auto reply = SpinReply(false, {{GachaBonusRewardType::Kompu, {"crown"}}});
    // The count and the kind of free spin are handed in by the caller and come back unchanged. The
    // reply holds three rewards while the count is 10, so the count is not worked out from the
    // rewards.
    const auto result = GachaRules::ResultOf(reply.Root<SpinGachaResponseV2>(), 10, FreeSpinType::GachaToken);
    // The gacha and the wallet are pointers. They point into the reply's memory, so the reply has
    // to stay alive as long as the result is used.
    EXPECT_EQ(result.Gacha, nullptr);
    ASSERT_NE(result.Wallet, nullptr);
    EXPECT_EQ(result.Wallet->Gold(), 20u);
    EXPECT_EQ(result.Rewards.size(), 3u);
    EXPECT_EQ(result.BonusRewards.size(), 1u);
    EXPECT_EQ(result.Count, 10);
    EXPECT_EQ(result.FreeSpinType, FreeSpinType::GachaToken);
    // The three rewards of the spin and the single bonus item make four entries, the bonus item in
    // the last place.
    const auto all = GachaRules::AllRewards(reply.Root<SpinGachaResponseV2>());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Str(all[3]->Id()), "crown") << "bonus rewards come after the spin's own";
    const auto withGacha = SpinReply(true, {});
    // The counterpart: with the gacha in the reply the pointer is set. The buffer has a name, so
    // the pointer is good when it is compared.
    EXPECT_NE(GachaRules::ResultOf(withGacha.Root<SpinGachaResponseV2>(), 1, FreeSpinType::None).Gacha,
              nullptr);
}

// Sorts the rewards into the groups that the screen shows one after the other. The rarity is not
// part of the reply, so the caller supplies a function that finds it for an item.
TEST(GachaRules, TheScreenGroupsRewardsByKind)
{
    // Stands in for a look-up of the item: ids starting with "rare" get 3, the others 1. Just the
    // order of these numbers matters.
    const auto rarity = [](const fbs::item::GameItem& item)
    { return Str(item.Id()).starts_with("rare") ? 3 : 1; };
    const auto plain = SpinReply(true, {});
    const auto groups = GachaRules::GroupsOf(plain.Root<SpinGachaResponseV2>(), rarity);
    ASSERT_EQ(groups.Standard.size(), 3u);
    // The rare item moves from second to first place, as higher rarities come first. The two
    // common ones follow as hat and then bag, so the sort has to be a stable one.
    EXPECT_EQ(Str(groups.Standard[0]->Id()), "rare-cap");
    EXPECT_EQ(Str(groups.Standard[1]->Id()), "common-hat") << "one rarity keeps the server's order";
    EXPECT_EQ(Str(groups.Standard[2]->Id()), "common-bag");
    EXPECT_TRUE(groups.Progress.empty() && groups.Kompu.empty() && groups.LimitedTimeKompu.empty());

    // Two groups of the same type with another between them. Groups of one type are joined in the
    // order of the message: crown, then cape and staff, giving three Kompu rewards, while star
    // goes to the Progress list.
    const auto bonus = SpinReply(true, {{GachaBonusRewardType::Kompu, {"crown"}},
                                        {GachaBonusRewardType::Progress, {"star"}},
                                        {GachaBonusRewardType::Kompu, {"cape", "staff"}}});
    const auto grouped = GachaRules::GroupsOf(bonus.Root<SpinGachaResponseV2>(), rarity);
    ASSERT_EQ(grouped.Kompu.size(), 3u);
    EXPECT_EQ(Str(grouped.Kompu[0]->Id()), "crown");
    // Place 2 holds the last item of the second Kompu group, which shows that the joined list
    // keeps the order within a group too.
    EXPECT_EQ(Str(grouped.Kompu[2]->Id()), "staff");
    ASSERT_EQ(grouped.Progress.size(), 1u);
}

// The count is a single byte on the wire. Cutting 256 down to a byte would give 0, a request for
// no spins, so the rule throws instead of sending it.
TEST(GachaRules, ASpinCountThatDoesNotFitInAByteIsRefused)
{
    Builder builder;
    EXPECT_THROW(GachaRules::BuildSpinRequest(builder, "gacha-1", FreeSpinType::None, 256),
                 Zenvar::ArgumentOutOfRangeException);
    // 255 is the largest count that fits and has to pass unchanged; together with 256 above it
    // marks the exact border.
    auto ten = Build<SpinGachaRequestV2>(
        [](Builder& b) { return GachaRules::BuildSpinRequest(b, "gacha-1", FreeSpinType::PromoToken, 255); });
    EXPECT_EQ(ten.Root<SpinGachaRequestV2>().Count(), 255);
    // A free spin type other than None is written and read back, while the spin type in slot 2 is
    // left out as before.
    EXPECT_EQ(ten.Root<SpinGachaRequestV2>().FreeSpinType(), FreeSpinType::PromoToken);
    EXPECT_FALSE(HasSlot(&ten.Root<SpinGachaRequestV2>(), 2)) << "the spin type is always the default";
}

// Makes an offer with two rewards, hat before shirt. The title may be null for an absent field or
// "" for one that is there but empty; perDay is the daily limit and remaining the purchases still
// open today.
Buffer Offer(const char* title, bool withCost, uint16_t perDay, uint16_t remaining)
{
    return Build<fbs::shop::ItemCollectionSectionOffer>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> rewards{MakeItem(b, "hat"),
                                                                          MakeItem(b, "shirt")};
            // The cost is an offset of 0 if not wanted, which leaves it out, so that a test can
            // tell an offer without a price from one with a price of 30.
            return fbs::shop::CreateItemCollectionSectionOfferDirect(
                b, title, nullptr, withCost ? MakeCost(b, 30) : 0, perDay, 0, 0, false, nullptr, &rewards,
                remaining);
        });
}

// Two numbers decide: the daily limit, where 0 means no limit, and what remains of it. The
// remaining number has a meaning just where there is a limit.
TEST(ItemCollectionRules, AnOfferCanBeBoughtUnderItsDailyLimit)
{
    // A limit of 2 with 0 remaining: used up for today.
    EXPECT_FALSE(ItemCollectionRules::CanBuy(
        Offer(nullptr, true, 2, 0).Root<fbs::shop::ItemCollectionSectionOffer>()));
    // The same limit with one purchase left is enough to buy.
    EXPECT_TRUE(ItemCollectionRules::CanBuy(
        Offer(nullptr, true, 2, 1).Root<fbs::shop::ItemCollectionSectionOffer>()));
    // Again 0 remaining, but the limit is 0 as well. That is an offer without a limit, and the 0
    // must not be read as used up.
    EXPECT_TRUE(ItemCollectionRules::CanBuy(
        Offer(nullptr, true, 0, 0).Root<fbs::shop::ItemCollectionSectionOffer>()));
    const auto limited = Offer(nullptr, true, 5, 3);
    // 3 remain, 2 are bought, so 3 - 2 = 1 is left.
    EXPECT_EQ(ItemCollectionRules::PurchasesRemainingAfter(
                  limited.Root<fbs::shop::ItemCollectionSectionOffer>(), 2),
              1);
    // Buying 9 with 3 remaining ends at 0. The fields are unsigned 16-bit numbers, and storing 3 -
    // 9 in one would give 65530 purchases left.
    EXPECT_EQ(ItemCollectionRules::PurchasesRemainingAfter(
                  limited.Root<fbs::shop::ItemCollectionSectionOffer>(), 9),
              0);
    // Without a limit, buying changes nothing: the 3 that came from the server stays 3.
    const auto unlimited = Offer(nullptr, true, 0, 3);
    EXPECT_EQ(ItemCollectionRules::PurchasesRemainingAfter(
                  unlimited.Root<fbs::shop::ItemCollectionSectionOffer>(), 2),
              3);
}

// An offer may leave out its title or its price. Each is then taken from the first reward, the
// hat, by a function that the caller supplies, since names and shop prices are not in the message.
TEST(ItemCollectionRules, AnOfferFallsBackToItsFirstReward)
{
    // Returns a view and not a string, so the text must outlive the call. The literals here do; a
    // text made inside the function would not.
    const auto displayName = [](const fbs::item::GameItem& item)
    { return Str(item.Id()) == "hat" ? std::string_view("Top Hat") : std::string_view("Shirt"); };
    const auto shopPrice = [](const fbs::item::GameItem&) {
        // The three parts of a WireCost are the currency, the amount and the id of a custom
        // currency, here empty. The price is 99 so that it cannot be mistaken for the offer's own
        // 30.
        return WireCost{fbs::item::CurrencyType::Gold, 99, {}};
    };
    // Neither title nor cost is in the message, so both functions are asked: "Top Hat" and 99.
    const auto untitled = Offer(nullptr, false, 0, 0);
    EXPECT_EQ(
        ItemCollectionRules::TitleOf(untitled.Root<fbs::shop::ItemCollectionSectionOffer>(), displayName),
        "Top Hat");
    EXPECT_EQ(
        ItemCollectionRules::CostOf(untitled.Root<fbs::shop::ItemCollectionSectionOffer>(), shopPrice).Amount,
        99);
    // A title that is present but empty counts as missing and falls back too. The cost is present
    // this time, so the offer's own 30 bubbles win over the shop price.
    const auto emptyTitle = Offer("", true, 0, 0);
    EXPECT_EQ(
        ItemCollectionRules::TitleOf(emptyTitle.Root<fbs::shop::ItemCollectionSectionOffer>(), displayName),
        "Top Hat");
    EXPECT_EQ(
        ItemCollectionRules::CostOf(emptyTitle.Root<fbs::shop::ItemCollectionSectionOffer>(), shopPrice),
        (WireCost{fbs::item::CurrencyType::Bubbles, 30, {}}));
    // With a title of its own the offer is called that, whatever its first reward is named.
    const auto titled = Offer("Bundle", true, 0, 0);
    EXPECT_EQ(ItemCollectionRules::TitleOf(titled.Root<fbs::shop::ItemCollectionSectionOffer>(), displayName),
              "Bundle");
}

// Two questions about a collection, whether it has a hint to show and whether it sets the
// currencies of the wallet strip, and one about the kind of hint of a section.
TEST(ItemCollectionRules, HintsAndTheWalletStripFollowTheCollection)
{
    // The three parameters are the three things the rules look at; the rest of the collection
    // stays at its defaults.
    auto collection = [](fbs::shop::LimitedSaleType sale, const char* explanation, bool currencies)
    {
        return Build<fbs::shop::ItemCollection>(
            [=](Builder& b)
            {
                // Passed as a pointer in any case, so without currencies the list is written with
                // no entries. The rule then has to judge by the number of entries, not by the
                // presence of the list.
                std::vector<flatbuffers::Offset<fbs::item::CurrencyCost>> wallet;
                if (currencies)
                    wallet.push_back(MakeCost(b, 0));
                return fbs::shop::CreateItemCollectionDirect(b, "ic-1", nullptr, nullptr, nullptr, nullptr,
                                                             false, 0, 0, 0, nullptr, nullptr, explanation, 0,
                                                             sale, &wallet);
            });
    };
    using fbs::shop::LimitedSaleType;
    // No sale and no explanation: nothing to give a hint about. Either of the two is enough by
    // itself, as the next two calls show.
    EXPECT_FALSE(ItemCollectionRules::HasHint(
        collection(LimitedSaleType::None, nullptr, false).Root<fbs::shop::ItemCollection>()));
    EXPECT_TRUE(ItemCollectionRules::HasHint(
        collection(LimitedSaleType::None, "Read me", false).Root<fbs::shop::ItemCollection>()));
    // The limited stock brings a hint although the explanation is absent.
    EXPECT_TRUE(ItemCollectionRules::HasHint(
        collection(LimitedSaleType::LimitedStockItem, nullptr, false).Root<fbs::shop::ItemCollection>()));
    EXPECT_FALSE(ItemCollectionRules::SetsWalletStrip(
        collection(LimitedSaleType::None, nullptr, false).Root<fbs::shop::ItemCollection>()));
    // One cost entry with the amount 0 sets the strip. The entry is there to name a currency, so
    // its amount plays no part.
    EXPECT_TRUE(ItemCollectionRules::SetsWalletStrip(
        collection(LimitedSaleType::None, nullptr, true).Root<fbs::shop::ItemCollection>()));
    // The last argument marks the section as one for crews, and that mark is what the rule turns
    // into the Crew hint; the title "For crews" is just a text.
    auto section = Build<fbs::shop::ItemCollectionSection>(
        [](Builder& b)
        { return fbs::shop::CreateItemCollectionSectionDirect(b, "For crews", nullptr, nullptr, true); });
    EXPECT_EQ(ItemCollectionRules::HintOf(section.Root<fbs::shop::ItemCollectionSection>()),
              ItemCollectionRules::SectionHint::Crew);
}

// Lists what a pack gives in the order of the screen: currency first, then the bonus items, then
// the additional ones. The message passes the additional items before the bonus, so the order is
// the rule's own.
TEST(CashShopRules, APacksRewardsStartWithItsCurrency)
{
    auto pack = Build<fbs::shop::IAP>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> additional{MakeItem(b, "hat")};
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> bonus{MakeItem(b, "cap"),
                                                                        MakeItem(b, "bag")};
            return fbs::shop::CreateIAPDirect(b, "gold-1", "com.zenvar.gold1", 0, nullptr, &additional,
                                              nullptr, &bonus);
        });
    const auto rewards = CashShopRules::RewardsOf(pack.Root<fbs::shop::IAP>());
    // One currency entry, two bonus items and one additional item make four. The currency entry is
    // there even though the pack names no currency.
    ASSERT_EQ(rewards.size(), 4u);
    // An entry holds either a currency or an item. Which it is shows in whether Currency is set,
    // so that is asserted before it is read.
    ASSERT_TRUE(rewards[0].Currency);
    EXPECT_EQ(*rewards[0].Currency, (WireCost{fbs::item::CurrencyType::Gold, 0, {}}))
        << "an absent currency is 0 gold";
    EXPECT_EQ(Str(rewards[1].Item->Id()), "cap");
    EXPECT_EQ(Str(rewards[2].Item->Id()), "bag");
    EXPECT_EQ(Str(rewards[3].Item->Id()), "hat");
}

// Makes a cash shop with one sale for each tuple: the sale's id, its picture, its position and its
// colour. Null or an empty optional leaves the field out.
Buffer Sales(std::vector<std::tuple<const char*, const char*, std::optional<int>, const char*>> sales)
{
    return Build<fbs::shop::IAPShop>(
        [=](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::shop::IAPSaleV2>> entries;
            for (const auto& [id, picture, position, color] : sales)
            {
                // The position is wrapped in a small table because a plain number cannot be told
                // apart from its default when absent. With the wrapper, no position is a null
                // pointer and position 0 is a value.
                auto pos = position ? fbs::misc::CreateNullableInt(b, *position) : 0;
                // All the sales belong to the same product, "iap", which the purchase test below
                // expects to find in its map.
                entries.push_back(fbs::shop::CreateIAPSaleV2Direct(b, id, "iap", nullptr, nullptr, 0, 0, 0, 0,
                                                                   nullptr, nullptr, pos, picture, color));
            }
            return fbs::shop::CreateIAPShopDirect(b, nullptr, &entries);
        });
}

// The result is a list of indexes into the sales, not of the sales themselves. A sale needs a
// picture to get a head; positions, if there are any, decide the order.
TEST(CashShopRules, SaleHeadsGoInTheirPositionsOrToTheFirstSale)
{
    const auto positioned =
        Sales({{"a", "a.png", 5, nullptr}, {"b", nullptr, 1, nullptr}, {"c", "c.png", 2, nullptr}});
    // Sale b has the lowest position, 1, but no picture, so it drops out. Of the others c has 2
    // and a has 5, which gives index 2 and then index 0.
    EXPECT_EQ(CashShopRules::HudHeadsOf(positioned.Root<fbs::shop::IAPShop>().IapSalesV2()),
              (std::vector<size_t>{2, 0}));
    // No sale has a position, so there is just one head, for the first sale that can have one: a
    // has no picture, which leaves b at index 1, and c gets nothing.
    const auto unpositioned = Sales({{"a", nullptr, std::nullopt, nullptr},
                                     {"b", "b.png", std::nullopt, nullptr},
                                     {"c", "c.png", std::nullopt, nullptr}});
    EXPECT_EQ(CashShopRules::HudHeadsOf(unpositioned.Root<fbs::shop::IAPShop>().IapSalesV2()),
              (std::vector<size_t>{1}));
    // A shop without sales hands over a null list; it yields no heads instead of being read.
    EXPECT_TRUE(CashShopRules::HudHeadsOf(nullptr).empty());
}

// A colour comes from the server as text and may be anything. What cannot be read as a colour is
// replaced by the default, #FFAB47, so that callers get a usable colour in each case.
TEST(CashShopRules, AHeadColourThatDoesNotParseIsTheDefault)
{
    const auto sales = Sales({{"a", "a.png", 1, "#12ab"},
                              {"b", "b.png", 2, "orange"},
                              {"c", "c.png", 3, "#12345"},
                              {"d", "d.png", 4, nullptr},
                              {"e", "e.png", 5, "#A1B2C3D4"}});
    const auto* list = sales.Root<fbs::shop::IAPShop>().IapSalesV2();
    // Four hex digits are a valid form. The text is given back as it was sent, small letters
    // included, and is not brought into a longer form.
    EXPECT_EQ(CashShopRules::HudHeadColorOf(*list->Get(0)), "#12ab");
    // A name is not accepted, even that of a real colour; the # and the digits are required.
    EXPECT_EQ(CashShopRules::HudHeadColorOf(*list->Get(1)), "#FFAB47");
    // Five digits match none of the accepted lengths, although each of them is a hex digit.
    EXPECT_EQ(CashShopRules::HudHeadColorOf(*list->Get(2)), "#FFAB47");
    // No colour was sent, so the pointer is null; it is treated like a text that does not parse.
    EXPECT_EQ(CashShopRules::HudHeadColorOf(*list->Get(3)), "#FFAB47");
    // Eight digits are accepted as well, capital letters included.
    EXPECT_EQ(CashShopRules::HudHeadColorOf(*list->Get(4)), "#A1B2C3D4");
}

// The end is a number of seconds in a wrapper table, so a sale without an end and one that ends
// after 0 seconds are different messages and need different results.
TEST(CashShopRules, ASaleEndsOnlyWhenItHasAnEnd)
{
    auto sale = [](std::optional<int> endsIn)
    {
        return Build<fbs::shop::IAPSaleV2>(
            [=](Builder& b)
            {
                return fbs::shop::CreateIAPSaleV2Direct(b, "s-1", "iap", nullptr, nullptr, 0,
                                                        endsIn ? fbs::misc::CreateNullableInt(b, *endsIn)
                                                               : 0);
            });
    };
    // No wrapper, no end: the result is empty, and the sale must not be shown as already over.
    EXPECT_EQ(CashShopRules::EndOf(sale(std::nullopt).Root<fbs::shop::IAPSaleV2>(), ReceivedAt),
              std::nullopt);
    // 0 seconds is a real end, at the moment of receipt itself.
    EXPECT_EQ(CashShopRules::EndOf(sale(0).Root<fbs::shop::IAPSaleV2>(), ReceivedAt), ReceivedAt);
    // Two minutes are added to the time of receipt, which the caller passes in, since the message
    // knows just the distance.
    EXPECT_EQ(CashShopRules::EndOf(sale(120).Root<fbs::shop::IAPSaleV2>(), ReceivedAt), ReceivedAt + 120s);
}

// The sale map of a purchase is written whether or not a sale applies, so the server can read its
// size without first testing for null.
TEST(CashShopRules, APurchaseAlwaysCarriesItsSaleMap)
{
    // Bought without a sale: the null pointer leads to an empty map, not to an absent one.
    auto plain = Build<BuyIAPRequest>([](Builder& b)
                                      { return CashShopRules::BuildPurchase(b, "receipt-1", nullptr); });
    ASSERT_NE(plain.Root<BuyIAPRequest>().SaleIdMap(), nullptr);
    EXPECT_EQ(plain.Root<BuyIAPRequest>().SaleIdMap()->size(), 0u);
    // The buffer has to stay alive while the request is built, since the sale that is handed over
    // is a pointer into it. The lambda captures by reference for that reason.
    const auto sales = Sales({{"sale-7", nullptr, std::nullopt, nullptr}});
    auto underSale = Build<BuyIAPRequest>(
        [&](Builder& b)
        {
            return CashShopRules::BuildPurchase(b, "receipt-1",
                                                sales.Root<fbs::shop::IAPShop>().IapSalesV2()->Get(0));
        });
    ASSERT_EQ(underSale.Root<BuyIAPRequest>().SaleIdMap()->size(), 1u);
    // The pair joins the product's id and the sale's id, both taken from the sale: "iap" is what
    // Sales writes for the product, "sale-7" the id given here.
    EXPECT_EQ(Str(underSale.Root<BuyIAPRequest>().SaleIdMap()->Get(0)->IapId()), "iap");
    EXPECT_EQ(Str(underSale.Root<BuyIAPRequest>().SaleIdMap()->Get(0)->SaleId()), "sale-7");
    // The price in the reply is in cents: 499 is read as 4.99 dollars.
    auto reply = Build<BuyIAPResponse>(
        [](Builder& b) { return CreateBuyIAPResponseDirect(b, nullptr, 0, nullptr, nullptr, 499); });
    EXPECT_DOUBLE_EQ(CashShopRules::PurchasedDollars(reply.Root<BuyIAPResponse>()), 4.99);
}

// Three states of a wished item's lowest price: not sent, sent but unknown, and known. The first
// gives an empty optional, the second the amount -1, the third the price itself.
TEST(WishListRules, AnUnknownMinimumPriceReadsAsMinusOne)
{
    // An absent price is left out of the message, so a price of 0 can be sent as a cost table with
    // the amount 0.
    auto wished = [](std::optional<int> price)
    {
        return Build<fbs::shop::WishListItem>(
            [=](Builder& b)
            {
                return fbs::shop::CreateWishListItem(
                    b, MakeItem(b, "hat"), 0,
                    price ? fbs::item::CreateCurrencyCost(b, *price, fbs::item::CurrencyType::Bubbles) : 0);
            });
    };
    EXPECT_EQ(WishListRules::MinPriceOf(wished(std::nullopt).Root<fbs::shop::WishListItem>()), std::nullopt);
    // A cost of 0 means that no price is known, and it becomes -1. The currency is kept, so the
    // whole cost is compared.
    EXPECT_EQ(WishListRules::MinPriceOf(wished(0).Root<fbs::shop::WishListItem>()),
              (WireCost{fbs::item::CurrencyType::Bubbles, -1, {}}));
    // Any amount below 1 is brought to the same -1, so callers have one value to test for and not
    // a range.
    EXPECT_EQ(WishListRules::MinPriceOf(wished(-5).Root<fbs::shop::WishListItem>())->Amount, -1);
    EXPECT_EQ(WishListRules::MinPriceOf(wished(12).Root<fbs::shop::WishListItem>())->Amount, 12);
    // The helper passes 0 for the time the item was added, and that is what comes back.
    EXPECT_EQ(wished(std::nullopt).Root<fbs::shop::WishListItem>().AddedAt(), 0);
}

// Three things have to agree for an item to count as wished: its id, whether it is a unique piece
// with metadata, and the stack of its pet. The list below has one entry for each of them.
TEST(WishListRules, AnEntryNamesAnItemByIdKindAndPetStack)
{
    // The entries are a plain hat, a crown marked by its flag, and a dog with the pet stack
    // "stack-1". The last two parameters may be left off, which means no mark and no pet.
    auto list = Build<LoadWishListResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<WishListItemSimple>> items{
                CreateWishListItemSimpleDirect(b, "hat"), CreateWishListItemSimpleDirect(b, "crown", true),
                CreateWishListItemSimpleDirect(
                    b, "dog", false, fbs::pet::CreatePetInfoDirect(b, "stack-1", "Rex", MakeOutfit(b)))};
            return CreateLoadWishListResponseDirect(b, &items);
        });
    const auto& wished = list.Root<LoadWishListResponse>();
    // Makes the item to look up. The entry has a flag where the item has a metadata table, so the
    // rule compares the flag with the presence of that table.
    auto item = [](const char* id, bool nfi, const char* stack)
    {
        return Build<fbs::item::GameItem>(
            [=](Builder& b)
            {
                auto metadata = nfi ? MakeTemplateMetadata(b) : 0;
                auto pet = stack ? fbs::pet::CreatePetInfoDirect(b, stack, "Rex", MakeOutfit(b)) : 0;
                return fbs::item::CreateGameItemDirect(b, id, fbs::item::GameItemType::Clothing, 1, nullptr,
                                                       nullptr, 0, false, nullptr, false, false, metadata,
                                                       pet);
            });
    };
    // Same id, no metadata, no pet: it matches the plain hat.
    EXPECT_TRUE(WishListRules::IsOnWishList(wished, item("hat", false, nullptr).Root<fbs::item::GameItem>()));
    // The id is the same but the item has metadata, and the entry for the hat has no mark, so they
    // are different things.
    EXPECT_FALSE(WishListRules::IsOnWishList(wished, item("hat", true, nullptr).Root<fbs::item::GameItem>()));
    EXPECT_TRUE(
        WishListRules::IsOnWishList(wished, item("crown", true, nullptr).Root<fbs::item::GameItem>()));
    // The stack is the same as in the entry. The pet's name and outfit are equal here as well, so
    // this call does not show whether they count.
    EXPECT_TRUE(
        WishListRules::IsOnWishList(wished, item("dog", false, "stack-1").Root<fbs::item::GameItem>()));
    // Another stack with the same id is another pet.
    EXPECT_FALSE(
        WishListRules::IsOnWishList(wished, item("dog", false, "stack-2").Root<fbs::item::GameItem>()));
    // The entry names a stack and the item has no pet at all. That is a difference like any other;
    // a missing stack does not match everything.
    EXPECT_FALSE(
        WishListRules::IsOnWishList(wished, item("dog", false, nullptr).Root<fbs::item::GameItem>()));
}

// Builds a page request twice from one query, first with almost nothing set and then with
// everything, and looks at which fields end up in the message.
TEST(WishListRules, APageRequestCarriesThePickedKindsOnly)
{
    WishListRules::PageQuery query;
    query.UserId = "me";
    // One kind is picked. Its filter table is written with no content, and the filters of the
    // other three kinds must be absent, since the presence of a filter is what picks a kind.
    query.Furniture = true;
    auto furniture =
        Build<GetWishListRequest>([&](Builder& b) { return WishListRules::BuildPageRequest(b, query); });
    const auto& read = furniture.Root<GetWishListRequest>();
    EXPECT_NE(read.FurnitureFilter(), nullptr);
    EXPECT_EQ(read.ClothesFilter(), nullptr);
    EXPECT_EQ(read.EmotesFilter(), nullptr);
    EXPECT_EQ(read.PetsFilter(), nullptr);
    ASSERT_NE(read.Rarity(), nullptr) << "the rarities are always written";
    EXPECT_EQ(read.Rarity()->size(), 0u);
    // Slot 3 is the page and slot 10 the sort order. The first page is 0 and the sort order was
    // not touched, so both equal their defaults and are left out.
    EXPECT_FALSE(HasSlot(&read, 3));
    EXPECT_FALSE(HasSlot(&read, 10));
    EXPECT_EQ(read.MinPrice(), nullptr);

    // The same query object is changed and used again. The furniture flag is still set from above,
    // so now all four kinds are picked.
    query.Clothes = query.Emotes = query.Pets = true;
    query.Rarities = {fbs::item::ItemRarity::Epic};
    query.Page = 3;
    // Has an id for a custom currency, which must not reach the message; just the currency and the
    // amount do.
    query.MinPrice = WireCost{fbs::item::CurrencyType::Gold, 10, "ignored"};
    query.SortBy = SortOption::RarityFirst;
    auto everything =
        Build<GetWishListRequest>([&](Builder& b) { return WishListRules::BuildPageRequest(b, query); });
    const auto& all = everything.Root<GetWishListRequest>();
    EXPECT_NE(all.ClothesFilter(), nullptr);
    EXPECT_NE(all.EmotesFilter(), nullptr);
    EXPECT_NE(all.PetsFilter(), nullptr);
    EXPECT_EQ(all.Page(), 3);
    EXPECT_EQ(all.MinPrice()->Amount(), 10);
    EXPECT_EQ(all.MinPrice()->CustomCurrencyId(), nullptr)
        << "a cost is written without its custom currency id";
    EXPECT_EQ(all.SortBy(), SortOption::RarityFirst);
    // A page number is one byte on the wire. Cut down to a byte, 256 would become 0 and the list
    // would start again from the top, so there is no page instead.
    EXPECT_EQ(PageCounter::BytePage(256), std::nullopt) << "a page that does not fit ends the list";
    // A negative page is refused in the same way; as a byte, -1 would be 255.
    EXPECT_EQ(PageCounter::BytePage(-1), std::nullopt);
    // The last page that fits.
    EXPECT_EQ(PageCounter::BytePage(255), 255);
}

// The types are given as plain numbers so that one outside the enum can be tried. 0 is the free
// reward; 1 is another type, and 7 has no name in this client.
TEST(WishListRules, OnlyFreeRewardPrizesAreFree)
{
    auto prize = [](int type)
    {
        return Build<fbs::shop::DailyVideoReward>(
            [=](Builder& b)
            {
                return fbs::shop::CreateDailyVideoReward(b, MakeItem(b, "gold"),
                                                         static_cast<fbs::shop::DailyVideoRewardType>(type));
            });
    };
    EXPECT_TRUE(WishListRules::IsFree(prize(0).Root<fbs::shop::DailyVideoReward>()));
    EXPECT_FALSE(WishListRules::IsFree(prize(1).Root<fbs::shop::DailyVideoReward>()));
    // An unknown type is not free. A new type from the server is therefore not given away by
    // mistake.
    EXPECT_FALSE(WishListRules::IsFree(prize(7).Root<fbs::shop::DailyVideoReward>()));
}

// One reply of the coupon service and what the client makes of it: the outcome on the screen, the
// text shown with it, and whether the command hands out rewards.
struct CouponCase
{
    // Used as the test's name, so it has to be unique among the cases and consist of letters and
    // digits.
    const char* Name;
    RedeemCouponCodeResponseCode Code;
    // Set apart from the code, so that a case can combine the success part with a code that is not
    // Success, and the other way round.
    bool WithSuccess;
    CouponCodes::ScreenOutcome Outcome;
    // Empty where no failure text belongs to the outcome. The view points to a literal, which
    // lives as long as the program.
    std::optional<std::string_view> TextKey;
};

class CouponReply : public testing::TestWithParam<CouponCase>
{
};

// Checks two readers of the same reply. The screen goes by the code and the success part together,
// while the command goes by the success part alone.
TEST_P(CouponReply, ShowsItsOutcomeAndGrantsTheCommandsRewards)
{
    const auto& c = GetParam();
    auto reply = Build<RedeemCouponCodeResponse>(
        [&](Builder& b)
        {
            // The success part is written with an empty list of rewards. Its presence has to
            // count, not the number of rewards in it.
            std::vector<flatbuffers::Offset<fbs::item::GameItem>> none;
            return CreateRedeemCouponCodeResponse(
                b, c.Code, c.WithSuccess ? CreateRedeemCouponCodeSuccessResponseDirect(b, &none) : 0);
        });
    // The outcome is worked out once, and the text key is then taken from the outcome, not from
    // the reply, so both belong together.
    const auto outcome = CouponCodes::ScreenOutcomeOf(reply.Root<RedeemCouponCodeResponse>());
    EXPECT_EQ(outcome, c.Outcome);
    EXPECT_EQ(CouponCodes::TextKeyOf(outcome), c.TextKey);
    // The pointer to the rewards is set exactly when the success part is there, whatever the code
    // says. In the case of ExpiredWithRewards the screen shows expired and the command still gets
    // its rewards.
    EXPECT_EQ(CouponCodes::CommandRewardsOf(reply.Root<RedeemCouponCodeResponse>()) != nullptr,
              c.WithSuccess);
}

// The cases to note are those at the edges: Success without a success part counts as failed, and a
// code that the client does not know leads to no outcome and no text rather than to a wrong one.
INSTANTIATE_TEST_SUITE_P(
    Replies, CouponReply,
    testing::Values(CouponCase{"RedeemedWithNoRewards", RedeemCouponCodeResponseCode::Success, true,
                               CouponCodes::ScreenOutcome::Redeemed, std::nullopt},
                    CouponCase{"SuccessWithoutRewards", RedeemCouponCodeResponseCode::Success, false,
                               CouponCodes::ScreenOutcome::Failed, "promo_code_failed"},
                    CouponCase{"AlreadyRedeemed", RedeemCouponCodeResponseCode::AlreadyRedeemed, false,
                               CouponCodes::ScreenOutcome::AlreadyRedeemed, "promo_code_already_redeemed"},
                    CouponCase{"ExpiredWithRewards", RedeemCouponCodeResponseCode::Expired, true,
                               CouponCodes::ScreenOutcome::Expired, "promo_code_expired"},
                    CouponCase{"NotEligible", RedeemCouponCodeResponseCode::NotEligible, false,
                               CouponCodes::ScreenOutcome::NotEligible, "promo_code_not_eligible"},
                    CouponCase{"UnknownCode", static_cast<RedeemCouponCodeResponseCode>(9), false,
                               CouponCodes::ScreenOutcome::Nothing, std::nullopt}),
    [](const testing::TestParamInfo<CouponCase>& info) { return std::string(info.param.Name); });

// A coupon code is worth something to whoever reads it, so the log shows a fixed placeholder. The
// test looks for two parts of the code as well as for the full line, so that a shortened code
// would be noticed too.
TEST(CouponCodes, TheFailureLineNeverShowsTheCode)
{
    LogCapture log;
    auto expired = Build<RedeemCouponCodeResponse>(
        [](Builder& b) { return CreateRedeemCouponCodeResponse(b, RedeemCouponCodeResponseCode::Expired); });
    CouponCodes::LogCommandFailure("SUMMER-2026-XYZ", expired.Root<RedeemCouponCodeResponse>());
    // Asserted, because the lines below read the first entry of the list.
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].find("SUMMER"), std::string::npos) << log.Lines[0];
    EXPECT_EQ(log.Lines[0].find("XYZ"), std::string::npos) << log.Lines[0];
    // The server's code is given by its name where it has one.
    EXPECT_EQ(log.Lines[0], "Promo Code <hidden> redeem failed, server responded with Expired");
    // The code 9 has no name, so the number is written in its place, and the rest of the line
    // stays the same.
    auto unknown = Build<RedeemCouponCodeResponse>(
        [](Builder& b)
        { return CreateRedeemCouponCodeResponse(b, static_cast<RedeemCouponCodeResponseCode>(9)); });
    EXPECT_EQ(CouponCodes::FailureLogLine("ABC", unknown.Root<RedeemCouponCodeResponse>()),
              "Promo Code <hidden> redeem failed, server responded with 9");
}

// Looks at which fields a marketplace query writes, first for a query with nothing set and then
// for one with a text, filters, a sort order and a cursor.
TEST(MarketplaceRules, AFirstPageQueryCarriesItsTextAndEmptyLists)
{
    // Left as it is made: no text, no filters, no prices, the first page.
    MarketplaceRules::ItemQuery query;
    auto request = Build<marketplace::GetMarketplaceItemsRequest>(
        [&](Builder& b) { return MarketplaceRules::BuildItemQuery(b, query); });
    const auto& read = request.Root<marketplace::GetMarketplaceItemsRequest>();
    // The text is written even when empty, unlike an optional string that is left out. Slot 0 is
    // there and reads as "".
    EXPECT_TRUE(HasSlot(&read, 0));
    EXPECT_EQ(Str(read.Name()), "");
    // Both lists are present with no entries, so a reader can take their size without testing for
    // null.
    ASSERT_NE(read.Rarity(), nullptr);
    EXPECT_EQ(read.Rarity()->size(), 0u);
    ASSERT_NE(read.ColorTag(), nullptr);
    EXPECT_EQ(read.ColorTag()->size(), 0u);
    // Slots 3 to 11 are the page, the four filters, the two prices, the sort order and the cursor.
    // None was set or all equal their defaults, so not one of them may be in the message.
    for (int slot = 3; slot <= 11; ++slot)
        EXPECT_FALSE(HasSlot(&read, slot)) << "slot " << slot;

    query.Name = "hat";
    // The list of types is optional, and an empty list is not the same as none. Set but empty, it
    // writes the filter with no subtypes, which asks for furniture of any type; not set, it would
    // write no filter.
    query.FurnitureTypes = std::vector<fbs::furniture::FurnitureType>{};
    // The other form of the same setting: a list with one type narrows the clothes to bags.
    query.ClothingTypes = std::vector<fbs::clothing::ClothingType>{fbs::clothing::ClothingType::Bag};
    query.SearchAfter = "es-40";
    query.SortBy = marketplace::SortOption::LowestPriceFirst;
    auto next = Build<marketplace::GetMarketplaceItemsRequest>(
        [&](Builder& b) { return MarketplaceRules::BuildItemQuery(b, query); });
    const auto& second = next.Root<marketplace::GetMarketplaceItemsRequest>();
    // The filters are asserted to be there before their subtypes are counted, since they are null
    // when the kind was not asked for.
    ASSERT_NE(second.FurnitureFilter(), nullptr);
    EXPECT_EQ(second.FurnitureFilter()->Subtypes()->size(), 0u) << "every furniture type";
    ASSERT_EQ(second.ClothesFilter()->Subtypes()->size(), 1u);
    // The cursor for the next page goes back as the text that was put into the query; the client
    // does not look into it.
    EXPECT_EQ(Str(second.SearchAfter()), "es-40");
    EXPECT_EQ(second.SortBy(), marketplace::SortOption::LowestPriceFirst);
}

// Collects the payment for all listings or for the named ones. The flag and the ids must not
// contradict each other, so the flag wins and the ids are dropped.
TEST(MarketplaceRules, CollectingEverythingStillWritesTheListingIds)
{
    // An id is passed in along with the flag on purpose. It must not show up in the message, but
    // the list itself must, with no entries.
    auto all = Build<marketplace::CollectListingsPaymentRequest>(
        [](Builder& b)
        { return MarketplaceRules::BuildCollectPayment(b, std::vector<std::string>{"l-1"}, true); });
    ASSERT_NE(all.Root<marketplace::CollectListingsPaymentRequest>().ListingIds(), nullptr);
    EXPECT_EQ(all.Root<marketplace::CollectListingsPaymentRequest>().ListingIds()->size(), 0u);
    EXPECT_TRUE(all.Root<marketplace::CollectListingsPaymentRequest>().AllUncollected());
    // With the flag off the ids are written in the order they were given.
    auto some = Build<marketplace::CollectListingsPaymentRequest>(
        [](Builder& b) {
            return MarketplaceRules::BuildCollectPayment(b, std::vector<std::string>{"l-1", "l-2"}, false);
        });
    ExpectStrings(some.Root<marketplace::CollectListingsPaymentRequest>().ListingIds(), {"l-1", "l-2"});
}

// Decides whether there is a next page to ask for. An empty result means the end of the list, be
// it because the server has no more, because the page came back empty or because the number would
// not fit in a byte.
TEST(MarketplaceRules, ListsEndWithoutMoreOrWithAnEmptyPage)
{
    // The page just read is passed in, and the next one is given back: 0 leads to 1.
    EXPECT_EQ(MarketplaceRules::NextPage(0, true), 1);
    EXPECT_EQ(MarketplaceRules::NextPage(4, false), std::nullopt);
    // The server has more, but 255 + 1 = 256 does not fit in the byte of the request, so the list
    // ends here.
    EXPECT_EQ(MarketplaceRules::NextPage(255, true), std::nullopt);
    // A reply with nothing set reads HasMore as false, so it ends the list. An incomplete reply
    // thus does not lead to endless requests.
    auto listings = Build<marketplace::GetListingsResponse>(
        [](Builder& b) { return marketplace::CreateGetListingsResponse(b); });
    EXPECT_EQ(MarketplaceRules::NextPage(0, listings.Root<marketplace::GetListingsResponse>().HasMore()),
              std::nullopt);
    // Hot items are judged by the page itself: one without entries is the last. The list is
    // written here with no entries, not left out.
    auto hotEmpty = Build<marketplace::GetHotItemsResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::shop::MarketplaceItem>> none;
            return marketplace::CreateGetHotItemsResponseDirect(b, &none);
        });
    EXPECT_EQ(MarketplaceRules::NextHotItemsPage(2, hotEmpty.Root<marketplace::GetHotItemsResponse>()),
              std::nullopt);
    // One item is enough to go on, so page 2 leads to page 3, whether or not the next page will
    // have anything.
    auto hot = Build<marketplace::GetHotItemsResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::shop::MarketplaceItem>> items{
                fbs::shop::CreateMarketplaceItem(b, MakeItem(b, "hat"))};
            return marketplace::CreateGetHotItemsResponseDirect(b, &items);
        });
    EXPECT_EQ(MarketplaceRules::NextHotItemsPage(2, hot.Root<marketplace::GetHotItemsResponse>()), 3);
}

// Reads one of the player's own listings: the key of its label, the time it was sold, the time it
// expires and its price.
TEST(MarketplaceRules, ListingsAreLabelledAndTimedByTheirRecord)
{
    // The keys do not repeat the enum's names: a listing whose money is still waiting is labelled
    // as sold, and one whose money was fetched as claimed.
    EXPECT_EQ(MarketplaceRules::StatusKeyOf(fbs::shop::MyListingStatus::Uncollected), "sold");
    EXPECT_EQ(MarketplaceRules::StatusKeyOf(fbs::shop::MyListingStatus::Collected), "claimed");
    // An unknown status has no label, so the caller gets an empty result and not a key that has no
    // text.
    EXPECT_EQ(MarketplaceRules::StatusKeyOf(fbs::shop::MyListingStatus::Unknown), std::nullopt);
    // The status says collected while the time of sale is 0, to see which of them the rule trusts.
    // The price is left out as well.
    auto collected = Build<fbs::shop::MyListing>(
        [](Builder& b)
        {
            return fbs::shop::CreateMyListingDirect(b, "l-1", 0, MakeItem(b, "hat"),
                                                    fbs::shop::MyListingStatus::Collected, 0, 2208988800);
        });
    const auto& read = collected.Root<fbs::shop::MyListing>();
    EXPECT_EQ(MarketplaceRules::SoldAtOf(read), std::nullopt)
        << "no sale time without SoldAt, even when collected";
    // The expiry is in seconds since 1970. The number is larger than 2147483647, the largest
    // signed 32-bit value, so it shows that the time is not cut down to 32 bits on the way.
    EXPECT_EQ(MarketplaceRules::ExpiresAtOf(read).time_since_epoch(), std::chrono::seconds{2208988800});
    // The listing has no price, so the accessor gives null, and this reads as a cost of 0 gold.
    EXPECT_EQ(WireCost::Of(read.Price()), (WireCost{fbs::item::CurrencyType::Gold, 0, {}}));

    // An expiry beyond the clock's range is clamped, never overflowed.
    for (int64_t expiresAt : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
    {
        // Turning these seconds into the clock's finer ticks multiplies them, and the extreme
        // values would not fit in 64 bits.
        auto far = Build<fbs::shop::MyListing>(
            [&](Builder& b)
            {
                return fbs::shop::CreateMyListingDirect(b, "l-2", 0, MakeItem(b, "hat"),
                                                        fbs::shop::MyListingStatus::Collected, 0, expiresAt);
            });
        // The sign tells which end is expected: the largest number gives the latest time the clock
        // can hold, the smallest the earliest.
        EXPECT_EQ(MarketplaceRules::ExpiresAtOf(far.Root<fbs::shop::MyListing>()),
                  expiresAt > 0 ? MarketplaceRules::TimePoint::max() : MarketplaceRules::TimePoint::min());
    }
}

// Builds the request that sets up a prize machine, first for a new machine with no items and then
// for a stored one with odds and an item.
TEST(UserGrabRules, AMachineIsSetUpWithOneCostAndItsLists)
{
    UserGrabRules::Setup setup;
    setup.RoomId = "room-1";
    setup.EntityId = "piece-1";
    // The setup holds a single cost, but the message has a list of costs, so the rule wraps it
    // into a list with one entry.
    setup.Cost = WireCost{fbs::item::CurrencyType::Gold, 25, {}};
    setup.Title = "Lucky box";
    // No id and no items are given. Both are written nevertheless, the id as an empty text and the
    // items as an empty list.
    auto fresh = Build<user_grab::SetUserGrabRequest>([&](Builder& b)
                                                      { return UserGrabRules::BuildSetup(b, setup, {}); });
    const auto& read = fresh.Root<user_grab::SetUserGrabRequest>();
    EXPECT_TRUE(HasSlot(&read, 2)) << "a machine not stored yet carries an empty id";
    EXPECT_EQ(Str(read.GrabId()), "");
    // Asserted, because the amount of the first cost is read on the next line.
    ASSERT_EQ(read.Cost()->size(), 1u);
    EXPECT_EQ(read.Cost()->Get(0)->Amount(), 25);
    EXPECT_EQ(read.Probabilities()->size(), 0u);
    EXPECT_EQ(read.Items()->size(), 0u);

    setup.GrabId = "grab-1";
    // The first entry consists of nothing but defaults, rarity None and probability 0, to see that
    // it is still kept as an entry.
    setup.Odds = {{fbs::item::ItemRarity::None, 0}, {fbs::item::ItemRarity::Legendary, 40}};
    // The items are built by the test and handed over as offsets. An offset counts only in the
    // builder that made it, so the same builder must serve for the items and for the setup.
    Builder builder;
    std::vector<flatbuffers::Offset<fbs::item::GameItem>> items{MakeItem(builder, "hat")};
    // Finish closes the message and gives back a buffer. It has a name because odds, on the next
    // line, refers to its memory.
    const auto stored = Finish(builder, UserGrabRules::BuildSetup(builder, setup, items));
    const auto& odds = *stored.Root<user_grab::SetUserGrabRequest>().Probabilities();
    ASSERT_EQ(odds.size(), 2u);
    // Both fields of the first entry are left out of its table, yet the table itself is in the
    // list, so the entries keep their places and their number.
    EXPECT_FALSE(HasSlot(odds.Get(0), 0));
    EXPECT_FALSE(HasSlot(odds.Get(0), 1));
    EXPECT_EQ(odds.Get(0)->Rarity(), fbs::item::ItemRarity::None);
    EXPECT_EQ(odds.Get(1)->Rarity(), fbs::item::ItemRarity::Legendary);
    EXPECT_EQ(odds.Get(1)->Probability(), 40u);
    EXPECT_EQ(stored.Root<user_grab::SetUserGrabRequest>().Items()->size(), 1u);
}

// Reads a machine as others see it: the price of a spin, whether a message about it is newer than
// the one shown, and when a spin took place.
TEST(UserGrabRules, MachinesAreReadByPriceVersionAndSpinTime)
{
    auto grab = [](uint64_t version, bool withCost)
    {
        return Build<fbs::shop::UserGrab>(
            [=](Builder& b)
            {
                // Passed as a pointer even when empty, so a machine without a cost has a list with
                // no entries. Reading the first entry without looking at the size would go beyond
                // the end.
                std::vector<flatbuffers::Offset<fbs::item::CurrencyCost>> cost;
                if (withCost)
                    cost = {fbs::item::CreateCurrencyCost(b, 15, fbs::item::CurrencyType::Bubbles),
                            MakeCost(b, 99)};
                return fbs::shop::CreateUserGrabDirect(b, "grab-1", &cost, nullptr, nullptr,
                                                       fbs::shop::UserGrabState::Enabled, 0, nullptr,
                                                       version);
            });
    };
    // The first cost in the list is the price; the second is not looked at.
    EXPECT_EQ(UserGrabRules::SpinPriceOf(grab(1, true).Root<fbs::shop::UserGrab>()),
              (WireCost{fbs::item::CurrencyType::Bubbles, 15, {}}));
    // Without a cost the price is 0 gold, the same reading that an absent price gets elsewhere.
    EXPECT_EQ(UserGrabRules::SpinPriceOf(grab(1, false).Root<fbs::shop::UserGrab>()),
              (WireCost{fbs::item::CurrencyType::Gold, 0, {}}));
    // Has a name, because its address is passed to the three comparisons below and must be good in
    // each of them.
    const auto shown = grab(5, true);
    // The same version, 5 against 5, is not newer: a message that arrives twice changes nothing.
    EXPECT_FALSE(UserGrabRules::Supersedes(grab(5, true).Root<fbs::shop::UserGrab>(),
                                           &shown.Root<fbs::shop::UserGrab>()));
    // Version 4 comes late, after 5 is already shown, and must not bring back the older state.
    EXPECT_FALSE(UserGrabRules::Supersedes(grab(4, true).Root<fbs::shop::UserGrab>(),
                                           &shown.Root<fbs::shop::UserGrab>()));
    // 6 against 5 is newer and replaces what is shown.
    EXPECT_TRUE(UserGrabRules::Supersedes(grab(6, true).Root<fbs::shop::UserGrab>(),
                                          &shown.Root<fbs::shop::UserGrab>()));
    // Nothing is shown yet, so the pointer is null. Any message will do then, even one with
    // version 0, which is what an unset version reads as.
    EXPECT_TRUE(UserGrabRules::Supersedes(grab(0, true).Root<fbs::shop::UserGrab>(), nullptr));
    // The time of a spin is a distance in seconds from the time of reading, negative for the past:
    // -300 is five minutes ago.
    auto spin = Build<fbs::shop::UserGrabSpinRecord>(
        [](Builder& b)
        { return fbs::shop::CreateUserGrabSpinRecordDirect(b, "spin-1", 0, nullptr, nullptr, -300); });
    EXPECT_EQ(UserGrabRules::SpunAt(spin.Root<fbs::shop::UserGrabSpinRecord>(), ReceivedAt),
              ReceivedAt - 300s);
}

TEST(UserGrabRules, ASpinTimeBeyondTheClocksRangeIsClampedNotOverflowed)
{
    using TimePoint = UserGrabRules::TimePoint;
    // Worked through for a clock with nanosecond ticks, whose range ends near 9.22e18:
    // 9'000'000'000 seconds are 9e18 ticks and still fit, but adding the 1.8e18 of ReceivedAt
    // gives 1.08e19, which does not. With the minus sign the sum is -7.2e18 and is in range.
    struct Case
    {
        // Seconds relative to the time of reading, as in the message; a signed 64-bit number, so
        // it can be far larger than what the clock can hold.
        int64_t spunIn;
        TimePoint expected;
    };
    // The first two overflow the conversion to clock ticks, the third only the addition to
    // the time of reading; the last is in range.
    for (const auto& c : {Case{std::numeric_limits<int64_t>::max(), TimePoint::max()},
                          Case{std::numeric_limits<int64_t>::min(), TimePoint::min()},
                          Case{9'000'000'000, TimePoint::max()},
                          Case{-9'000'000'000, ReceivedAt - std::chrono::seconds{9'000'000'000}}})
    {
        // The value is captured by reference and used at once, while the case of the current pass
        // is alive.
        auto spin = Build<fbs::shop::UserGrabSpinRecord>(
            [&](Builder& b)
            { return fbs::shop::CreateUserGrabSpinRecordDirect(b, "spin-1", 0, nullptr, nullptr, c.spunIn); });
        // The number of seconds is added to the message of a failure, since the four cases share
        // one line and could not be told apart.
        EXPECT_EQ(UserGrabRules::SpunAt(spin.Root<fbs::shop::UserGrabSpinRecord>(), ReceivedAt), c.expected)
            << c.spunIn;
    }
}

// The answer to a spin is a union of success and failure. The tag says which, and a typed accessor
// gives null for the other, so a reader has to ask for the right one or check for null.
TEST(UserGrabRules, SpinRepliesAreReadByTheirTag)
{
    // Neither result was set. The tag is NONE and both accessors give null, so code that takes
    // "not failed" to mean success would go wrong on this reply.
    auto none = Build<user_grab::SpinUserGrabResponse>([](Builder& b)
                                                       { return user_grab::CreateSpinUserGrabResponse(b); });
    EXPECT_EQ(none.Root<user_grab::SpinUserGrabResponse>().Result_type(),
              user_grab::SpinUserGrabResult::NONE);
    EXPECT_EQ(none.Root<user_grab::SpinUserGrabResponse>().Result_as_SpinUserGrabSuccess(), nullptr);
    EXPECT_EQ(none.Root<user_grab::SpinUserGrabResponse>().Result_as_SpinUserGrabFailed(), nullptr);
    auto failed = Build<user_grab::SpinUserGrabResponse>(
        [](Builder& b)
        {
            // The failure is written without a reason. The tag next to it has to name the same
            // table, since the offset itself no longer knows its type.
            auto reason = user_grab::CreateSpinUserGrabFailed(b);
            return user_grab::CreateSpinUserGrabResponse(b, user_grab::SpinUserGrabResult::SpinUserGrabFailed,
                                                         reason.Union());
        });
    // Asserted, because the reason is read through this pointer right after.
    ASSERT_NE(failed.Root<user_grab::SpinUserGrabResponse>().Result_as_SpinUserGrabFailed(), nullptr);
    // An unset reason reads as NotAvailable, the default of its field.
    EXPECT_EQ(failed.Root<user_grab::SpinUserGrabResponse>().Result_as_SpinUserGrabFailed()->Reason(),
              user_grab::SpinUserGrabFailedReason::NotAvailable);
    // The Direct form is called without the last spin's id. The field is then absent rather than
    // an empty text, which is how a request without an earlier spin to go on from looks.
    auto history = Build<user_grab::GetUserGrabSpinHistoryRequest>(
        [](Builder& b) { return user_grab::CreateGetUserGrabSpinHistoryRequestDirect(b, "grab-1"); });
    EXPECT_FALSE(HasSlot(&history.Root<user_grab::GetUserGrabSpinHistoryRequest>(), 1));
}

} // namespace
