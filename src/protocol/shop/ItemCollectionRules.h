#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/shop/WireCost.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace Zenvar::Protocol
{

// How the shop reads item collections, their sections and offers.
class ItemCollectionRules
{
public:
    using Offer = fbs::shop::ItemCollectionSectionOffer;

    enum class SectionHint
    {
        Description,
        // The fixed crew text replaces the description.
        Crew,
    };

    // An offer can be bought again when it has no daily limit or purchases remain today.
    static bool CanBuy(const Offer& offer);

    // The purchases left today after buying `amount` times; lowered only under a daily limit and
    // never below 0.
    static uint16_t PurchasesRemainingAfter(const Offer& offer, uint32_t amount);

    // An empty or absent title shows the display name of the first reward.
    static std::string_view
    TitleOf(const Offer& offer,
            const std::function<std::string_view(const fbs::item::GameItem&)>& displayName);

    // An absent cost takes the shop price of the first reward's item.
    static WireCost CostOf(const Offer& offer,
                           const std::function<WireCost(const fbs::item::GameItem&)>& shopPrice);

    static SectionHint HintOf(const fbs::shop::ItemCollectionSection& section);

    // A collection with no limited sale and no explanation has no hint.
    static bool HasHint(const fbs::shop::ItemCollection& collection);

    // The wallet strip follows the collection's currencies only when it lists some.
    static bool SetsWalletStrip(const fbs::shop::ItemCollection& collection);
};

} // namespace Zenvar::Protocol
