#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"

#include <cstdint>
#include <string>

namespace Zenvar::Protocol
{

// A price or amount as a shop record carries it, copied out of the buffer. An absent cost reads
// as 0 in gold, as every shop reader takes it.
struct WireCost
{
    fbs::item::CurrencyType Type = fbs::item::CurrencyType::Gold;
    int32_t Amount = 0;
    std::string CustomCurrencyId;

    static WireCost Of(const fbs::item::CurrencyCost* cost)
    {
        if (cost == nullptr)
        {
            return WireCost{};
        }
        return WireCost{cost->Type(), cost->Amount(),
                        cost->CustomCurrencyId() == nullptr ? std::string{}
                                                            : cost->CustomCurrencyId()->str()};
    }

    // The first element of a cost vector (prize machines carry their price so); none reads as 0 in gold.
    static WireCost FirstOf(const flatbuffers::Vector<flatbuffers::Offset<fbs::item::CurrencyCost>>* costs)
    {
        if (costs == nullptr || costs->size() == 0)
        {
            return WireCost{};
        }
        return Of(costs->Get(0));
    }

    bool operator==(const WireCost&) const = default;
};

} // namespace Zenvar::Protocol
