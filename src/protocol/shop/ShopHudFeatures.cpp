/*
 * Turns the feature union list of the session metadata into plain structs that own their strings
 * and prices, so they outlive the buffer. Reading walks the list once, switches on each entry's
 * tag and fills just the fields that belong to that kind, leaving the rest at their defaults.
 * Lookups then scan the resulting vector by kind, so list order decides which of several equal
 * kinds is found.
 */
#include "protocol/shop/ShopHudFeatures.h"

#include "platform/engine/Debug.h"

namespace Zenvar::Protocol
{

namespace
{
namespace hud = fbs::shop::hud_head;

// Copies the text out of the buffer; an absent string and an empty one both come back as "".
std::string Text(const flatbuffers::String* text)
{
    return text == nullptr ? std::string{} : text->str();
}

std::vector<WireCost> Costs(const flatbuffers::Vector<flatbuffers::Offset<fbs::item::CurrencyCost>>* costs)
{
    std::vector<WireCost> values;
    if (costs != nullptr)
    {
        values.reserve(costs->size());
        for (const auto* cost : *costs)
        {
            // A null element becomes 0 in gold instead of being dropped, so the result has as many
            // prices as the source, in the same order.
            values.push_back(WireCost::Of(cost));
        }
    }
    return values;
}

ShopHudFeatures::ListingPriceConstraints Constraints(const hud::ListingPriceConstraints* constraints)
{
    if (constraints == nullptr)
    {
        // Two empty vectors, the same result as for a constraints table that lists no prices.
        return {};
    }
    return ShopHudFeatures::ListingPriceConstraints{Costs(constraints->MinPrices()),
                                                    Costs(constraints->MaxPrices())};
}

ShopHudFeatures::Feature FeatureOf(hud::ShopHudFeatureContent kind)
{
    ShopHudFeatures::Feature feature;
    feature.Kind = kind;
    return feature;
}

std::string TagName(hud::ShopHudFeatureContent tag)
{
    // The generated lookup gives an empty name for a value outside the known tags, as when a newer
    // server sends one. The number is used then, so the log message still identifies the tag.
    const char* name = hud::EnumNameShopHudFeatureContent(tag);
    if (name != nullptr && *name != '\0')
    {
        return name;
    }
    return std::to_string(static_cast<unsigned>(tag));
}
} // namespace

std::vector<ShopHudFeatures::Feature> ShopHudFeatures::Read(const fbs::shop::ShopSessionMetadata* metadata)
{
    std::vector<Feature> features;
    // Missing metadata, a missing list and an empty list all give an empty vector, so callers need
    // no separate null check.
    if (metadata == nullptr || metadata->HudHeadFeatures() == nullptr)
    {
        return features;
    }
    for (const auto* entry : *metadata->HudHeadFeatures())
    {
        if (entry == nullptr)
        {
            continue;
        }
        auto tag = entry->Content_type();
        switch (tag)
        {
        case Kind::LuckyWheelHudFeature:
        case Kind::DailyVideosHudFeature:
        case Kind::InAppPurchasesFeature:
        case Kind::VideoAdsFeature:
        case Kind::OfferWallsFeature:
            // These kinds carry nothing that is read here beyond their presence, so the tag alone
            // is kept once the union member is known to exist.
            if (entry->Content() != nullptr)
            {
                features.push_back(FeatureOf(tag));
            }
            break;
        case Kind::ShopBannerFeature:
            if (const auto* banner = entry->Content_as_ShopBannerFeature())
            {
                Feature feature = FeatureOf(tag);
                feature.Id = Text(banner->Id());
                feature.Title = Text(banner->Title());
                feature.Subtitle = Text(banner->Subtitle());
                feature.ActionUrl = Text(banner->ActionUrl());
                feature.Priority = banner->Priority();
                feature.HasNew = banner->HasNew();
                features.push_back(std::move(feature));
            }
            break;
        case Kind::MarketplaceHudFeatureV2:
            if (const auto* marketplace = entry->Content_as_MarketplaceHudFeatureV2())
            {
                Feature feature = FeatureOf(tag);
                feature.TaxPercentage = marketplace->TaxPct();
                // The default limits and the limits by rarity are stored side by side; no merging
                // happens here, and a rarity without an entry gets none.
                feature.PriceConstraints = Constraints(marketplace->DefaultPriceConstraints());
                if (const auto* byRarity = marketplace->RarityPriceConstraints())
                {
                    for (const auto* limits : *byRarity)
                    {
                        if (limits != nullptr)
                        {
                            feature.RarityPriceConstraints.push_back(RarityListingPriceConstraints{
                                limits->Rarity(), Constraints(limits->Constraints())});
                        }
                    }
                }
                features.push_back(std::move(feature));
            }
            break;
        // Has its own case so that it does not fall into the default branch and log an error.
        case Kind::MarketplaceHudFeature:
            break;
        default:
            Engine::Debug::LogError(TagName(tag) + " data type not supported");
            break;
        }
    }
    return features;
}

const ShopHudFeatures::Feature* ShopHudFeatures::FirstOf(const std::vector<Feature>& features, Kind kind)
{
    for (const auto& feature : features)
    {
        if (feature.Kind == kind)
        {
            // Points into the caller's vector: it becomes invalid when that vector is destroyed or
            // reallocates, so do not pass a temporary and keep the result.
            return &feature;
        }
    }
    return nullptr;
}

} // namespace Zenvar::Protocol
