#pragma once

#include "protocol/generated/fbs.networking.socket.shop_generated.h"
#include "protocol/WireTime.h"
#include "protocol/shop/WireCost.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar::Protocol
{

// How players' prize machines are read and set up.
class UserGrabRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Setup
    {
        std::string RoomId;
        std::string EntityId;
        // None for a machine the server has not stored yet: the request then carries "".
        std::optional<std::string> GrabId;
        WireCost Cost;
        std::vector<std::pair<fbs::item::ItemRarity, uint32_t>> Odds;
        std::string Title;
    };

    // The price of one spin: the first element of the cost vector, else 0 in gold.
    static WireCost SpinPriceOf(const fbs::shop::UserGrab& grab) { return WireCost::FirstOf(grab.Cost()); }

    // The spin screen takes an update only when its version is larger than the one it shows.
    static bool Supersedes(const fbs::shop::UserGrab& update, const fbs::shop::UserGrab* shown);

    // The moment of a spin: `SpunIn` counts from the reading, so past spins are negative.
    static TimePoint SpunAt(const fbs::shop::UserGrabSpinRecord& spin, TimePoint receivedAt)
    {
        return WireTime::AddSeconds(receivedAt, spin.SpunIn());
    }

    // Exactly one cost; the odds and the stocked items as given, empty vectors when there are none.
    static flatbuffers::Offset<fbs::networking::socket::shop::user_grab::SetUserGrabRequest>
    BuildSetup(flatbuffers::FlatBufferBuilder& builder, const Setup& setup,
               std::span<const flatbuffers::Offset<fbs::item::GameItem>> items);
};

} // namespace Zenvar::Protocol
