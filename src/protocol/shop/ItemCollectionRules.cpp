/*
 * Answers small questions about a shop offer, section or collection straight from its buffer
 * record, keeping no state between calls. Title and cost share one fallback: the offer's own value
 * wins, else the first reward goes to the caller's function, else the result is empty or 0 in
 * gold. A daily limit of 0 means unlimited in both purchase checks.
 */
#include "protocol/shop/ItemCollectionRules.h"

#include <algorithm>

namespace Zenvar::Protocol
{

namespace
{
const fbs::item::GameItem* FirstReward(const ItemCollectionRules::Offer& offer)
{
    if (offer.Rewards() == nullptr || offer.Rewards()->size() == 0)
    {
        return nullptr;
    }
    return offer.Rewards()->Get(0);
}
} // namespace

bool ItemCollectionRules::CanBuy(const Offer& offer)
{
    return offer.MaxPurchasablePerDay() == 0 || offer.PurchasesRemaining() > 0;
}

uint16_t ItemCollectionRules::PurchasesRemainingAfter(const Offer& offer, uint32_t amount)
{
    if (offer.MaxPurchasablePerDay() == 0)
    {
        return offer.PurchasesRemaining();
    }
    // Compared before subtracting, as unsigned values would wrap: 3 left minus 5 bought gives 0,
    // while 3 minus 1 gives 2.
    uint32_t remaining = offer.PurchasesRemaining();
    return static_cast<uint16_t>(remaining > amount ? remaining - amount : 0);
}

std::string_view
ItemCollectionRules::TitleOf(const Offer& offer,
                             const std::function<std::string_view(const fbs::item::GameItem&)>& displayName)
{
    if (offer.Title() != nullptr && offer.Title()->size() > 0)
    {
        // This view points into the offer's buffer, so it must not outlive that buffer.
        return offer.Title()->string_view();
    }
    const auto* reward = FirstReward(offer);
    return reward == nullptr ? std::string_view{} : displayName(*reward);
}

WireCost ItemCollectionRules::CostOf(const Offer& offer,
                                     const std::function<WireCost(const fbs::item::GameItem&)>& shopPrice)
{
    // A cost that is present wins even when its amount is 0.
    if (offer.Cost() != nullptr)
    {
        return WireCost::Of(offer.Cost());
    }
    const auto* reward = FirstReward(offer);
    return reward == nullptr ? WireCost{} : shopPrice(*reward);
}

ItemCollectionRules::SectionHint ItemCollectionRules::HintOf(const fbs::shop::ItemCollectionSection& section)
{
    return section.ForCrew() ? SectionHint::Crew : SectionHint::Description;
}

bool ItemCollectionRules::HasHint(const fbs::shop::ItemCollection& collection)
{
    return collection.LimitedSale() != fbs::shop::LimitedSaleType::None ||
           (collection.Explanation() != nullptr && collection.Explanation()->size() > 0);
}

bool ItemCollectionRules::SetsWalletStrip(const fbs::shop::ItemCollection& collection)
{
    return collection.WalletCurrencies() != nullptr && collection.WalletCurrencies()->size() > 0;
}

} // namespace Zenvar::Protocol
