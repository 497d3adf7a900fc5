/*
 * Reads room events and records into client values and builds the designer's room summary. Times
 * sent as seconds remaining are added to the receipt time the caller passes in, so that time
 * should be taken when the message arrives. Boosts copy their user id and can outlive the message,
 * whereas returned string views still point into its buffer.
 */
#include "protocol/room/RoomRules.h"

#include "protocol/WireTime.h"
#include "protocol/services/PageCounter.h"

namespace Zenvar::Protocol
{

namespace
{
std::string_view View(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{} : text->string_view();
}
} // namespace

std::string_view RoomRules::EmoteAvatarId(const fbs::networking::socket::room::AvatarEmoteEvent& emote)
{
    auto target = View(emote.TargetAvatarId());
    // An empty target counts as absent, so both fall back to the sender.
    return target.empty() ? View(emote.ClientId()) : target;
}

bool RoomRules::ShowsReaction(const fbs::networking::socket::room::SentReactionEvent& reaction)
{
    return reaction.Type() != fbs::networking::socket::room::ReactionType::Tip;
}

RoomRules::Boost RoomRules::BoostOf(const fbs::networking::socket::room::RoomBoostedEvent& boosted,
                                    TimePoint receivedAt)
{
    // The event carries a single time, which serves as both the remaining and the full duration.
    std::chrono::seconds duration{boosted.BoostEndsIn()};
    return Boost{std::string(View(boosted.UserId())), receivedAt + duration, duration, boosted.BoostAmount()};
}

std::vector<RoomRules::Boost> RoomRules::BoostsOf(const fbs::room::iso::Room& room, TimePoint receivedAt)
{
    std::vector<Boost> boosts;
    if (const auto* records = room.RoomBoosts())
    {
        boosts.reserve(records->size());
        for (const auto* record : *records)
        {
            // Null records are skipped, so the result may be shorter than the list.
            if (record == nullptr)
            {
                continue;
            }
            // A joined room's boost may be partly used up, so end and duration come from separate
            // fields: EndsIn 40 and Duration 60 give an end 40 seconds after receipt and a
            // duration of 60.
            boosts.push_back(Boost{std::string(View(record->UserId())),
                                   receivedAt + std::chrono::seconds{record->EndsIn()},
                                   std::chrono::seconds{record->Duration()}, 1});
        }
    }
    return boosts;
}

std::optional<RoomRules::TimePoint> RoomRules::VoiceChatEnd(uint32_t voiceChatEndsIn, TimePoint receivedAt)
{
    if (voiceChatEndsIn < 1)
    {
        return std::nullopt;
    }
    return receivedAt + std::chrono::seconds{voiceChatEndsIn};
}

RoomRules::AddressKey RoomRules::AddressKeyOf(const fbs::room::RoomAddress& address)
{
    // Presence decides, not content: a code name that is present but empty is still chosen over
    // the id.
    if (address.CodeName() != nullptr)
    {
        return AddressKey{true, address.CodeName()->string_view()};
    }
    return AddressKey{false, View(address.Id())};
}

std::optional<std::string_view> RoomRules::InstanceIdOf(const fbs::room::RoomAddress& address)
{
    auto instance = View(address.InstanceId());
    if (instance.empty())
    {
        return std::nullopt;
    }
    return instance;
}

RoomRules::TimePoint RoomRules::TippedAt(const fbs::room::TipJarRecentTip& tip)
{
    return WireTime::FromSeconds(tip.TippedAt());
}

bool RoomRules::HasOwnDisplayName(fbs::room::AccessPolicy policy)
{
    // Compares numeric values, so the result depends on the order of the policies in the schema.
    return static_cast<uint8_t>(policy) <= static_cast<uint8_t>(fbs::room::AccessPolicy::InviteOnly);
}

std::optional<uint8_t> RoomRules::NextBannedUsersPage(uint8_t page, size_t usersOnPage)
{
    // An empty page ends the list whatever its index; the one-byte limit is left to PageCounter.
    if (usersOnPage == 0)
    {
        return std::nullopt;
    }
    return PageCounter::NextBytePage(page);
}

flatbuffers::Offset<fbs::room::RoomInfo>
RoomRules::BuildDesignerRoomInfo(flatbuffers::FlatBufferBuilder& builder, std::string_view name,
                                 flatbuffers::Offset<fbs::room::RoomAddress> address,
                                 fbs::room::AccessPolicy accessPolicy, std::string_view contentLanguage)
{
    // Both strings, and the address passed in, must be complete before RoomInfoBuilder starts its
    // table, because FlatBuffers cannot write another object while a table is open.
    auto nameOffset = builder.CreateString(name);
    auto languageOffset = builder.CreateString(contentLanguage);
    fbs::room::RoomInfoBuilder info(builder);
    info.add_Name(nameOffset);
    info.add_Address(address);
    info.add_AccessPolicy(accessPolicy);
    info.add_Category(fbs::room::RoomCategory::Hangout);
    info.add_ContentLanguage(languageOffset);
    return info.Finish();
}

} // namespace Zenvar::Protocol
