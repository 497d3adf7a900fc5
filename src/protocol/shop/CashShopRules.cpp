/*
 * Reads gold packs and sales out of received FlatBuffers tables and builds the purchase request.
 * The functions keep no state between calls and treat absent fields as normal input: a missing
 * item vector adds no rewards, and a missing colour gives the default. Item rewards point into the
 * received buffer, so that buffer must outlive them. HUD heads are indexes, valid only for the
 * sales vector they were computed from.
 */
#include "protocol/shop/CashShopRules.h"

#include <algorithm>
#include <cctype>

namespace Zenvar::Protocol
{

namespace
{
namespace shop = fbs::networking::socket::shop;

void AppendItems(std::vector<CashShopRules::PackReward>& rewards,
                 const flatbuffers::Vector<flatbuffers::Offset<fbs::item::GameItem>>* items)
{
    if (items == nullptr)
    {
        return;
    }
    for (const auto* item : *items)
    {
        if (item != nullptr)
        {
            rewards.push_back(CashShopRules::PackReward{std::nullopt, item});
        }
    }
}

bool HasHeadPicture(const fbs::shop::IAPSaleV2* sale)
{
    return sale != nullptr && sale->HudHeadImageUrlV2() != nullptr && sale->HudHeadImageUrlV2()->size() > 0;
}
} // namespace

std::vector<CashShopRules::PackReward> CashShopRules::RewardsOf(const fbs::shop::IAP& pack)
{
    std::vector<PackReward> rewards;
    rewards.push_back(PackReward{WireCost::Of(pack.Currency()), nullptr});
    AppendItems(rewards, pack.BonusRewards());
    AppendItems(rewards, pack.AdditionalRewards());
    return rewards;
}

std::optional<CashShopRules::TimePoint> CashShopRules::EndOf(const fbs::shop::IAPSaleV2& sale,
                                                             TimePoint receivedAt)
{
    if (sale.EndsIn() == nullptr)
    {
        return std::nullopt;
    }
    // EndsIn counts seconds from receivedAt, not from the time of this call: a value of 90
    // received at 12:00:00 ends at 12:01:30.
    return receivedAt + std::chrono::seconds{sale.EndsIn()->Value()};
}

bool CashShopRules::IsHtmlHexColor(std::string_view text)
{
    if (text.size() < 2 || text.front() != '#')
    {
        return false;
    }
    // The count leaves out the number sign: "#FFAB47" has 6 digits and passes on, while "#FFAB4"
    // has 5 and is refused.
    auto digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8)
    {
        return false;
    }
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string CashShopRules::HudHeadColorOf(const fbs::shop::IAPSaleV2& sale)
{
    if (sale.HudHeadColor() != nullptr && IsHtmlHexColor(sale.HudHeadColor()->string_view()))
    {
        return sale.HudHeadColor()->str();
    }
    return std::string(DefaultHudHeadColor);
}

std::vector<size_t> CashShopRules::HudHeadsOf(const Sales* sales)
{
    std::vector<size_t> heads;
    if (sales == nullptr)
    {
        return heads;
    }
    // Remembered apart from the positioned heads, as the fallback can only be chosen once the
    // whole list has turned out to hold no position.
    std::optional<size_t> firstWithPicture;
    for (size_t i = 0; i < sales->size(); ++i)
    {
        const auto* sale = sales->Get(static_cast<flatbuffers::uoffset_t>(i));
        if (!HasHeadPicture(sale))
        {
            continue;
        }
        if (!firstWithPicture)
        {
            firstWithPicture = i;
        }
        // Tests for presence, not for a value, so a position of 0 still counts as a position.
        if (sale->HudHeadPos() != nullptr)
        {
            heads.push_back(i);
        }
    }
    if (heads.empty())
    {
        if (firstWithPicture)
        {
            heads.push_back(*firstWithPicture);
        }
        return heads;
    }
    // Every index collected here has a non-null sale and position, which lets the comparison
    // dereference both. Stability keeps list order for equal positions: positions 2, 1, 2 at
    // indexes 0, 1, 2 give 1, 0, 2.
    std::stable_sort(heads.begin(), heads.end(),
                     [&](size_t a, size_t b)
                     {
                         return sales->Get(static_cast<flatbuffers::uoffset_t>(a))->HudHeadPos()->Value() <
                                sales->Get(static_cast<flatbuffers::uoffset_t>(b))->HudHeadPos()->Value();
                     });
    return heads;
}

flatbuffers::Offset<shop::BuyIAPRequest> CashShopRules::BuildPurchase(flatbuffers::FlatBufferBuilder& builder,
                                                                      std::string_view receipt,
                                                                      const fbs::shop::IAPSaleV2* sale)
{
    // Strings, pair and vector are each finished before the request table starts, since
    // FlatBuffers does not allow nested building. A sale without an id still yields a pair, with
    // an empty string in that place.
    auto receiptOffset = builder.CreateString(receipt);
    std::vector<flatbuffers::Offset<shop::IAPIdSaleIdPair>> pairs;
    if (sale != nullptr)
    {
        auto saleId = builder.CreateString(sale->SaleId() == nullptr ? std::string_view{}
                                                                     : sale->SaleId()->string_view());
        auto iapId = builder.CreateString(sale->IAPId() == nullptr ? std::string_view{}
                                                                   : sale->IAPId()->string_view());
        pairs.push_back(shop::CreateIAPIdSaleIdPair(builder, iapId, saleId));
    }
    auto saleIdMap = builder.CreateVector(pairs);
    return shop::CreateBuyIAPRequest(builder, receiptOffset, saleIdMap);
}

} // namespace Zenvar::Protocol
