/*
 * Builds marketplace requests into a caller's buffer builder and turns replies into next pages,
 * status keys and times. Both builders create strings, vectors and nested tables first and the
 * request table last, because FlatBuffers cannot nest one object inside another still being built.
 * They return an offset without finishing the buffer, so the caller goes on with the same builder.
 * Paging goes through one helper, whichever way a list signals its end.
 */
#include "protocol/shop/MarketplaceRules.h"

#include "protocol/WireTime.h"
#include "protocol/services/PageCounter.h"
#include "protocol/shop/WishListRules.h"

namespace Zenvar::Protocol
{

namespace
{
namespace market = fbs::networking::socket::shop::marketplace;

// The element type is deduced, so one helper serves the rarity, color tag, clothing type and
// furniture type vectors. An empty input still yields a written vector of length 0.
template <typename T>
flatbuffers::Offset<flatbuffers::Vector<T>> ByteVector(flatbuffers::FlatBufferBuilder& builder,
                                                       const std::vector<T>& values)
{
    return builder.CreateVector(values);
}
} // namespace

flatbuffers::Offset<market::GetMarketplaceItemsRequest>
MarketplaceRules::BuildItemQuery(flatbuffers::FlatBufferBuilder& builder, const ItemQuery& query)
{
    auto name = builder.CreateString(query.Name);
    auto rarity = ByteVector(builder, query.Rarities);
    auto colorTag = ByteVector(builder, query.ColorTags);
    // A null offset leaves the field out of the request, so a group that is not picked differs
    // from a picked one with an empty type list, which still writes its filter table.
    flatbuffers::Offset<market::ClothesFilter> clothes;
    if (query.ClothingTypes)
    {
        clothes = market::CreateClothesFilter(builder, ByteVector(builder, *query.ClothingTypes));
    }
    flatbuffers::Offset<market::FurnitureFilter> furniture;
    if (query.FurnitureTypes)
    {
        furniture = market::CreateFurnitureFilter(builder, ByteVector(builder, *query.FurnitureTypes));
    }
    auto emotes =
        query.Emotes ? market::CreateEmotesFilter(builder) : flatbuffers::Offset<market::EmotesFilter>{};
    auto pets = query.Pets ? market::CreatePetsFilter(builder) : flatbuffers::Offset<market::PetsFilter>{};
    auto minPrice = query.MinPrice ? WishListRules::BuildCost(builder, *query.MinPrice)
                                   : flatbuffers::Offset<fbs::item::CurrencyCost>{};
    auto maxPrice = query.MaxPrice ? WishListRules::BuildCost(builder, *query.MaxPrice)
                                   : flatbuffers::Offset<fbs::item::CurrencyCost>{};
    auto searchAfter = query.SearchAfter ? builder.CreateString(*query.SearchAfter)
                                         : flatbuffers::Offset<flatbuffers::String>{};
    return market::CreateGetMarketplaceItemsRequest(builder, name, rarity, colorTag, query.Page, clothes,
                                                    furniture, emotes, pets, minPrice, maxPrice, query.SortBy,
                                                    searchAfter);
}

flatbuffers::Offset<market::CollectListingsPaymentRequest>
MarketplaceRules::BuildCollectPayment(flatbuffers::FlatBufferBuilder& builder,
                                      std::span<const std::string> listingIds, bool allUncollected)
{
    std::vector<flatbuffers::Offset<flatbuffers::String>> ids;
    // With the flag set, any ids passed in are ignored: three ids and true give an empty vector
    // plus the flag.
    if (!allUncollected)
    {
        for (const auto& id : listingIds)
        {
            ids.push_back(builder.CreateString(id));
        }
    }
    auto vector = builder.CreateVector(ids);
    return market::CreateCollectListingsPaymentRequest(builder, vector, allUncollected);
}

std::optional<uint8_t> MarketplaceRules::NextPage(uint8_t page, bool hasMore)
{
    if (!hasMore)
    {
        return std::nullopt;
    }
    return PageCounter::NextBytePage(page);
}

std::optional<uint8_t> MarketplaceRules::NextHotItemsPage(uint8_t page,
                                                          const market::GetHotItemsResponse& reply)
{
    // A missing item vector counts as an empty page, so both end the list whatever `page` is.
    return NextPage(page, reply.Items() != nullptr && reply.Items()->size() > 0);
}

// The keys do not follow the enum names: Uncollected gives "sold" and Collected gives "claimed".
// The views point at string literals, so they stay valid for the whole run.
std::optional<std::string_view> MarketplaceRules::StatusKeyOf(fbs::shop::MyListingStatus status)
{
    switch (status)
    {
    case fbs::shop::MyListingStatus::Active:
        return "active";
    case fbs::shop::MyListingStatus::Uncollected:
        return "sold";
    case fbs::shop::MyListingStatus::Collected:
        return "claimed";
    case fbs::shop::MyListingStatus::Expired:
        return "expired";
    default:
        return std::nullopt;
    }
}

std::optional<MarketplaceRules::TimePoint> MarketplaceRules::SoldAtOf(const fbs::shop::MyListing& listing)
{
    // The time sits behind a pointer, which lets an unsold listing be told from one whose stored
    // value is 0. The expiry below is a plain number and so yields a time for every listing.
    if (listing.SoldAt() == nullptr)
    {
        return std::nullopt;
    }
    return WireTime::FromSeconds(listing.SoldAt()->Value());
}

MarketplaceRules::TimePoint MarketplaceRules::ExpiresAtOf(const fbs::shop::MyListing& listing)
{
    return WireTime::FromSeconds(listing.ExpiresAt());
}

} // namespace Zenvar::Protocol
