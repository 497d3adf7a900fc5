#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/shop/WireCost.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// What the marketplace requests carry and how the marketplace lists page and label their entries.
class MarketplaceRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct ItemQuery
    {
        // Always written, possibly empty.
        std::string Name;
        // Always written, empty when nothing is picked.
        std::vector<fbs::item::ItemRarity> Rarities;
        std::vector<fbs::item::ColorTag> ColorTags;
        uint8_t Page = 0;
        // Present when a clothing group is picked, with its clothing types.
        std::optional<std::vector<fbs::clothing::ClothingType>> ClothingTypes;
        // Present when furniture is picked: one type, or none for all furniture.
        std::optional<std::vector<fbs::furniture::FurnitureType>> FurnitureTypes;
        bool Emotes = false;
        bool Pets = false;
        std::optional<WireCost> MinPrice;
        std::optional<WireCost> MaxPrice;
        fbs::networking::socket::shop::marketplace::SortOption SortBy =
            fbs::networking::socket::shop::marketplace::SortOption::NewestFirst;
        // The previous page's `LastEsIndex`; absent on the first page.
        std::optional<std::string> SearchAfter;
    };

    static flatbuffers::Offset<fbs::networking::socket::shop::marketplace::GetMarketplaceItemsRequest>
    BuildItemQuery(flatbuffers::FlatBufferBuilder& builder, const ItemQuery& query);

    // `ListingIds` is written even when every uncollected listing is collected, then empty.
    static flatbuffers::Offset<fbs::networking::socket::shop::marketplace::CollectListingsPaymentRequest>
    BuildCollectPayment(flatbuffers::FlatBufferBuilder& builder, std::span<const std::string> listingIds,
                        bool allUncollected);

    // The page after `page` of a list that reports whether more follow; none at the end of the list
    // or when the next page does not fit in the request's byte.
    static std::optional<uint8_t> NextPage(uint8_t page, bool hasMore);

    // Hot items carry no end marker: an empty page ends the list.
    static std::optional<uint8_t>
    NextHotItemsPage(uint8_t page,
                     const fbs::networking::socket::shop::marketplace::GetHotItemsResponse& reply);

    // The text key of a listing's status ("active", "sold", "claimed", "expired"); none for `Unknown`.
    static std::optional<std::string_view> StatusKeyOf(fbs::shop::MyListingStatus status);

    static std::optional<TimePoint> SoldAtOf(const fbs::shop::MyListing& listing);
    static TimePoint ExpiresAtOf(const fbs::shop::MyListing& listing);
};

} // namespace Zenvar::Protocol
