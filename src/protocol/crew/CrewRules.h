#pragma once

#include "protocol/generated/fbs.networking.socket.crew_generated.h"
#include "protocol/generated/fbs.networking.socket.notification_generated.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zenvar::Protocol
{

// The crew flag the client writes, and how it reads the notification service's reward event.
class CrewRules
{
public:
    struct Rgb
    {
        uint8_t R;
        uint8_t G;
        uint8_t B;
    };

    struct FlagModel
    {
        int32_t Pattern = 0;
        Rgb BaseColor{};
        Rgb PatternColor{};
        std::string Emblem;
        Rgb EmblemColor{};
    };

    // "#" followed by six upper-case hexadecimal digits: red, green, blue.
    static std::string ColorText(Rgb color);

    // Exactly two pattern colours (base, then pattern) and one emblem colour.
    static flatbuffers::Offset<fbs::crew::CrewFlag> BuildFlag(flatbuffers::FlatBufferBuilder& builder,
                                                              const FlagModel& flag);

    // Rewards of a watched video or an offerwall are reported to the shop's analytics; others are not.
    static bool ReportsAdReward(fbs::networking::socket::notification::InventoryChangeSource source);
};

} // namespace Zenvar::Protocol
