#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/shop/WireCost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar::Protocol
{

// How the shop reads wish-list and daily-video records, and what a wish-list page request carries.
class WishListRules
{
public:
    struct PageQuery
    {
        std::string UserId;
        std::string Name;
        // Always written, empty when no rarity is picked.
        std::vector<fbs::item::ItemRarity> Rarities;
        // One byte; a list whose next page does not fit ends (see `PageCounter`).
        uint8_t Page = 0;
        bool Clothes = false;
        bool Furniture = false;
        bool Emotes = false;
        bool Pets = false;
        std::optional<WireCost> MinPrice;
        std::optional<WireCost> MaxPrice;
        fbs::networking::socket::shop::SortOption SortBy =
            fbs::networking::socket::shop::SortOption::NewestFirst;
    };

    // The lowest known price of a wished item: none when absent; an amount below 1 reads as the
    // same currency with amount -1, the mark of an unknown price.
    static std::optional<WireCost> MinPriceOf(const fbs::shop::WishListItem& item);

    // An entry names an item when the ids, the NFI kind and the pet stack id (absent for items that
    // are not pets) are the same.
    static bool Names(const fbs::networking::socket::shop::WishListItemSimple& entry,
                      const fbs::item::GameItem& item);

    static bool IsOnWishList(const fbs::networking::socket::shop::LoadWishListResponse& list,
                             const fbs::item::GameItem& item);

    // A daily video prize is free only when its type is `FreeReward`.
    static bool IsFree(const fbs::shop::DailyVideoReward& reward)
    {
        return reward.RewardType() == fbs::shop::DailyVideoRewardType::FreeReward;
    }

    // Each picked kind adds its empty filter table; prices carry amount and currency only.
    static flatbuffers::Offset<fbs::networking::socket::shop::GetWishListRequest>
    BuildPageRequest(flatbuffers::FlatBufferBuilder& builder, const PageQuery& query);

    // A cost as the client writes it into a filter: amount and currency, never the custom currency id.
    static flatbuffers::Offset<fbs::item::CurrencyCost> BuildCost(flatbuffers::FlatBufferBuilder& builder,
                                                                  const WireCost& cost)
    {
        return fbs::item::CreateCurrencyCost(builder, cost.Amount, cost.Type);
    }
};

} // namespace Zenvar::Protocol
