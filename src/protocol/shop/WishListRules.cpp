/*
 * Matches items against wish-list entries, normalises their lowest price and builds the request
 * for one page of a list. Matching compares identity fields and stops at the first entry that
 * fits. The request builder creates all child objects before the request table and leaves out
 * filters and prices that are not set.
 */
#include "protocol/shop/WishListRules.h"

namespace Zenvar::Protocol
{

namespace
{
namespace shop = fbs::networking::socket::shop;

// Either kind of metadata is enough, an instance's or a template's.
bool IsNfi(const fbs::item::GameItem& item)
{
    const auto* metadata = item.Metadata();
    return metadata != nullptr &&
           (metadata->NfiMetadata() != nullptr || metadata->NfiTemplateMetadata() != nullptr);
}

// A missing pet and a pet without a stack id both give null, so the two compare as equal.
const flatbuffers::String* StackIdOf(const fbs::pet::PetInfo* pet)
{
    return pet == nullptr ? nullptr : pet->StackId();
}

// Two absent strings match, but an absent one does not match an empty one.
bool SameText(const flatbuffers::String* a, const flatbuffers::String* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return a->string_view() == b->string_view();
}
} // namespace

std::optional<WireCost> WishListRules::MinPriceOf(const fbs::shop::WishListItem& item)
{
    if (item.MinPrice() == nullptr)
    {
        return std::nullopt;
    }
    auto price = WireCost::Of(item.MinPrice());
    // Amounts of 0 and -5 both become -1, while 1 stays; currency type and custom id are kept.
    if (price.Amount < 1)
    {
        price.Amount = -1;
    }
    return price;
}

bool WishListRules::Names(const shop::WishListItemSimple& entry, const fbs::item::GameItem& item)
{
    return SameText(entry.Id(), item.Id()) && entry.IsNFI() == IsNfi(item) &&
           SameText(StackIdOf(entry.PetInfo()), StackIdOf(item.PetInfo()));
}

bool WishListRules::IsOnWishList(const shop::LoadWishListResponse& list, const fbs::item::GameItem& item)
{
    // An absent list holds nothing, so the answer is no.
    if (list.Items() == nullptr)
    {
        return false;
    }
    for (const auto* entry : *list.Items())
    {
        if (entry != nullptr && Names(*entry, item))
        {
            return true;
        }
    }
    return false;
}

flatbuffers::Offset<shop::GetWishListRequest>
WishListRules::BuildPageRequest(flatbuffers::FlatBufferBuilder& builder, const PageQuery& query)
{
    auto userId = builder.CreateString(query.UserId);
    auto name = builder.CreateString(query.Name);
    auto rarity = builder.CreateVector(query.Rarities);
    // A filter's presence is the whole signal, as its table has no content; a null offset omits
    // the field.
    auto clothes =
        query.Clothes ? shop::CreateClothesFilter(builder) : flatbuffers::Offset<shop::ClothesFilter>{};
    auto furniture =
        query.Furniture ? shop::CreateFurnitureFilter(builder) : flatbuffers::Offset<shop::FurnitureFilter>{};
    auto emotes =
        query.Emotes ? shop::CreateEmotesFilter(builder) : flatbuffers::Offset<shop::EmotesFilter>{};
    auto pets = query.Pets ? shop::CreatePetsFilter(builder) : flatbuffers::Offset<shop::PetsFilter>{};
    auto minPrice =
        query.MinPrice ? BuildCost(builder, *query.MinPrice) : flatbuffers::Offset<fbs::item::CurrencyCost>{};
    auto maxPrice =
        query.MaxPrice ? BuildCost(builder, *query.MaxPrice) : flatbuffers::Offset<fbs::item::CurrencyCost>{};
    return shop::CreateGetWishListRequest(builder, userId, name, rarity, query.Page, clothes, furniture,
                                          emotes, pets, minPrice, maxPrice, query.SortBy);
}

} // namespace Zenvar::Protocol
