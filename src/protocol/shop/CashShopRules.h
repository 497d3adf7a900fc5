#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/shop/WireCost.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the cash shop reads its gold packs and sales, and what an in-app purchase request carries.
class CashShopRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Sales = flatbuffers::Vector<flatbuffers::Offset<fbs::shop::IAPSaleV2>>;

    static constexpr std::string_view DefaultHudHeadColor = "#FFAB47";

    // One entry of a gold pack's reward list: the currency first, then items.
    struct PackReward
    {
        // Set for the first entry, made from the pack's currency.
        std::optional<WireCost> Currency;
        const fbs::item::GameItem* Item = nullptr;
    };

    // The pack's currency (0 gold when absent), then its bonus rewards, then its additional rewards.
    static std::vector<PackReward> RewardsOf(const fbs::shop::IAP& pack);

    // A sale's end: now plus `EndsIn` when it has one; none when the sale has no end time.
    static std::optional<TimePoint> EndOf(const fbs::shop::IAPSaleV2& sale, TimePoint receivedAt);

    // The HUD head's background: the sale's colour when it is a number sign followed by 3, 4, 6 or
    // 8 hexadecimal digits, else "#FFAB47".
    static std::string HudHeadColorOf(const fbs::shop::IAPSaleV2& sale);

    // The sales that get a HUD head, as indexes into `sales`: of the sales with a head picture, those
    // with a position in ascending position; when none of them has a position, the first alone.
    static std::vector<size_t> HudHeadsOf(const Sales* sales);

    // The purchase's value in dollars (the reply counts US cents).
    static double PurchasedDollars(const fbs::networking::socket::shop::BuyIAPResponse& reply)
    {
        return reply.UsdPurchasedValue() / 100.0;
    }

    // `SaleIdMap` is always written: empty for a plain purchase, one pair for a purchase under a sale.
    static flatbuffers::Offset<fbs::networking::socket::shop::BuyIAPRequest>
    BuildPurchase(flatbuffers::FlatBufferBuilder& builder, std::string_view receipt,
                  const fbs::shop::IAPSaleV2* sale);

    static bool IsHtmlHexColor(std::string_view text);
};

} // namespace Zenvar::Protocol
