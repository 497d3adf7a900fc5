#pragma once

#include "protocol/generated/fbs.networking.socket.room_generated.h"
#include "protocol/generated/fbs.room.iso_generated.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the client reads the room service's events and the room records (addresses, boosts, voice
// time, tips), and the one room record it writes itself.
class RoomRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A boost of a room as the client keeps it: who boosted, until when, for how long, how many.
    struct Boost
    {
        std::string UserId;
        TimePoint EndsAt;
        std::chrono::seconds Duration;
        uint32_t Amount;
    };

    // How a room is addressed: by code name when the address has one, otherwise by id.
    struct AddressKey
    {
        bool ByCodeName;
        std::string_view Value;
    };

    // The avatar that plays a received emote: the target, or the sender when no target is named.
    static std::string_view EmoteAvatarId(const fbs::networking::socket::room::AvatarEmoteEvent& emote);

    // Tips arrive as `TipReactionEvent`; a `SentReactionEvent` of type `Tip` shows nothing.
    static bool ShowsReaction(const fbs::networking::socket::room::SentReactionEvent& reaction);

    // The boost record of a `RoomBoostedEvent` read at `receivedAt`.
    static Boost BoostOf(const fbs::networking::socket::room::RoomBoostedEvent& boosted,
                         TimePoint receivedAt);

    // The boosts of a joined room: each record counts as one boost.
    static std::vector<Boost> BoostsOf(const fbs::room::iso::Room& room, TimePoint receivedAt);

    // When the room's voice chat ends, from seconds counted from receipt; none below 1 second.
    static std::optional<TimePoint> VoiceChatEnd(uint32_t voiceChatEndsIn, TimePoint receivedAt);

    static AddressKey AddressKeyOf(const fbs::room::RoomAddress& address);

    // The 3D instance of an address, kept only when it is not empty.
    static std::optional<std::string_view> InstanceIdOf(const fbs::room::RoomAddress& address);

    // The moment of a recent tip. All 64 bits of the second count are kept, so tips made after
    // January 2038 keep their date.
    static TimePoint TippedAt(const fbs::room::TipJarRecentTip& tip);

    // Access policies 0 to 8 have their own display name; the others share a common text.
    static bool HasOwnDisplayName(fbs::room::AccessPolicy policy);

    // The banned-users list asks for page 0, then for the next page while pages come back with
    // users; the page index is one byte, so the list ends after page 255.
    static std::optional<uint8_t> NextBannedUsersPage(uint8_t page, size_t usersOnPage);

    // The designer's copy of a room's summary: name, address, access policy, the category `Hangout`
    // (the default, so left out) and the content language; nothing else.
    static flatbuffers::Offset<fbs::room::RoomInfo>
    BuildDesignerRoomInfo(flatbuffers::FlatBufferBuilder& builder, std::string_view name,
                          flatbuffers::Offset<fbs::room::RoomAddress> address,
                          fbs::room::AccessPolicy accessPolicy, std::string_view contentLanguage);
};

} // namespace Zenvar::Protocol
