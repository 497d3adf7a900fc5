#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/shop/WireCost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zenvar::Protocol
{

// The shop features switched on for the player, read from the shop part of the session metadata
// in list order.
class ShopHudFeatures
{
public:
    using Kind = fbs::shop::hud_head::ShopHudFeatureContent;

    struct ListingPriceConstraints
    {
        std::vector<WireCost> MinPrices;
        std::vector<WireCost> MaxPrices;
    };

    struct RarityListingPriceConstraints
    {
        fbs::item::ItemRarity Rarity;
        ListingPriceConstraints Constraints;
    };

    struct Feature
    {
        fbs::shop::hud_head::ShopHudFeatureContent Kind = fbs::shop::hud_head::ShopHudFeatureContent::NONE;
        // ShopBannerFeature
        std::string Id;
        std::string Title;
        std::string Subtitle;
        std::string ActionUrl;
        uint32_t Priority = 0;
        bool HasNew = false;
        // MarketplaceHudFeatureV2
        int32_t TaxPercentage = 0;
        ListingPriceConstraints PriceConstraints;
        std::vector<RarityListingPriceConstraints> RarityPriceConstraints;
    };

    // Entries that are absent, or whose member is absent, are skipped; the legacy marketplace
    // feature (tag 3) is skipped silently; an unknown tag is skipped after the error
    // "<tag> data type not supported".
    static std::vector<Feature> Read(const fbs::shop::ShopSessionMetadata* metadata);

    // The first feature of a kind (the shop takes the first banner, the marketplace the first
    // marketplace feature), or none.
    static const Feature* FirstOf(const std::vector<Feature>& features, Kind kind);

    static bool Has(const std::vector<Feature>& features, Kind kind)
    {
        return FirstOf(features, kind) != nullptr;
    }
};

} // namespace Zenvar::Protocol
