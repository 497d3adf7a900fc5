#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"

#include <chrono>

namespace Zenvar::Protocol
{

// When the next lucky-wheel spin is due, as the session metadata and each spin reply tell it.
class LuckyWheelRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct NextSpin
    {
        fbs::shop::LuckyWheelSpinType Type;
        TimePoint DueAt;
    };

    static NextSpin NextSpinOf(const fbs::shop::ShopSessionMetadata& metadata, TimePoint receivedAt)
    {
        return NextSpin{metadata.NextLuckyWheelSpinType(),
                        receivedAt + std::chrono::seconds{metadata.NextLuckyWheelSpinInV2()}};
    }

    static NextSpin
    NextSpinOf(const fbs::networking::socket::shop::lucky_wheel::SpinLuckyWheelResponse& reply,
               TimePoint receivedAt)
    {
        return NextSpin{reply.NextLuckyWheelSpinType(),
                        receivedAt + std::chrono::seconds{reply.NextLuckyWheelSpinInV2()}};
    }
};

} // namespace Zenvar::Protocol
