#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace Zenvar::Protocol
{

// The event kinds, party time and the collectibles that event actions spend.
class EventKinds
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The analytics name of an event's kind ("donate", "prank", "style"); none without a kind.
    static std::optional<std::string_view> AnalyticsNameOf(fbs::events::AnyEvent kind);

    // Donate and prank events are individual; the style challenge is not.
    static bool IsIndividual(fbs::events::AnyEvent kind);

    // The collectible a prank helper spends ("stage_success_helper", "stage_tickets_helper").
    static std::optional<std::string_view>
    HelperCollectibleIdOf(fbs::networking::socket::events::prank::PrankHelperType helper);

    // A collectible's super-boost bonus (`PartyTimePct` / 100) and the running multiplier (1 plus that).
    static double PartyTimeBonusOf(const fbs::events::Collectible& collectible)
    {
        return collectible.PartyTimePct() / 100.0;
    }
    static double PartyTimeMultiplierOf(const fbs::events::Collectible& collectible)
    {
        return 1.0 + PartyTimeBonusOf(collectible);
    }

    // A party-time boost is shown only above 1.
    static bool ShowsBoost(double multiplier) { return multiplier > 1.0; }

    static TimePoint PartyTimeEndOf(const fbs::networking::socket::events::PartyTimeStartedEvent& started,
                                    TimePoint receivedAt)
    {
        return receivedAt + std::chrono::seconds{started.PartyTimeDuration()};
    }

    // The tickets of a reward popup; absent means 0.
    static int32_t
    ParticipationTicketsOf(const fbs::networking::socket::events::ReceivedEventRewardsEvent& rewards)
    {
        return rewards.ParticipationTickets() == nullptr ? 0 : rewards.ParticipationTickets()->Value();
    }

    // The kind-specific state of an event room: checks that the tag names a kind (else an
    // argument-out-of-range error) and that a kind's table is present.
    static fbs::events::AnyEventRoomInfo KindOf(const fbs::events::EventRoomInfo& roomInfo);
};

} // namespace Zenvar::Protocol
