#pragma once

#include "protocol/generated/fbs.networking.socket.inbox_generated.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the client reads conversations, messages, gifts and trades of the inbox service, and what it
// writes into the requests whose content follows a rule.
class InboxRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Where a conversation's title comes from.
    enum class TitleKind
    {
        // `Text` holds the title.
        Text,
        // The fixed support title.
        Support,
        // The crew-chat title.
        CrewChat,
    };

    struct Title
    {
        TitleKind Kind;
        std::string Text;
    };

    // Which inbox counter a new message raises.
    enum class UnreadCounter
    {
        None,
        MessageRequests,
        Conversations,
    };

    // The two traders of a trade seen from the local user.
    struct TradeSides
    {
        fbs::inbox::TraderState Local;
        fbs::inbox::TraderState Partner;
        const flatbuffers::Vector<flatbuffers::Offset<fbs::item::GameItem>>* LocalOffers;
        const flatbuffers::Vector<flatbuffers::Offset<fbs::item::GameItem>>* PartnerOffers;
    };

    // Which page of gifts to ask for next: unopened gifts first, then opened ones.
    struct GiftPage
    {
        bool ShowUnopened = true;
        std::optional<std::string> LastGiftId;
    };

    static Title TitleOf(const fbs::inbox::Conversation& conversation);

    // The key of a trade message's text: one of "created", "updated", "unlocked", "locked",
    // "accepted", "cancelled", "collected"; any other content reads as "created".
    static std::string_view TradeEventKeyOf(const fbs::inbox::Message& message);

    // The key of a conversation-update message: "joined", "left" or "banned"; none shows no text.
    static std::optional<std::string_view> ConversationUpdateKeyOf(const fbs::inbox::Message& message);

    // The text of a tip message: the tipper's note when there is one, else the message content.
    static std::string_view TipTextOf(const fbs::inbox::Message& message);

    // A change's amount: the item's amount for `Add`, its negation for `Remove`.
    static int64_t AmountOf(const fbs::inbox::TradeChange& change);

    // When a gift expires; `ExpiresIn` counts only with `HasExpiration`.
    static std::optional<TimePoint> ExpiryOf(const fbs::inbox::Gift& gift, TimePoint receivedAt);

    // The state the trade screen offers the local trader next, if any.
    static std::optional<fbs::inbox::TraderState> NextOfferedState(fbs::inbox::TraderState local,
                                                                   fbs::inbox::TraderState partner);

    // The local user is whichever trader is not the partner.
    static TradeSides SidesOf(const fbs::inbox::Trade& trade, std::string_view partnerId);

    // Group rights, from the group's owner and admins.
    static bool CanEditGroup(const fbs::inbox::Conversation& group, std::string_view actorId);
    static bool CanPromote(const fbs::inbox::Conversation& group, std::string_view actorId,
                           std::string_view memberId);
    static bool CanDemote(const fbs::inbox::Conversation& group, std::string_view actorId,
                          std::string_view adminId);
    static bool CanRemove(const fbs::inbox::Conversation& group, std::string_view actorId,
                          std::string_view memberId);
    static bool IsLastAdmin(const fbs::inbox::Conversation& group);

    // The counter a new message raises, unless its conversation is the one open on screen.
    static UnreadCounter CounterRaisedBy(const fbs::networking::socket::inbox::NewMessageEventV2& message,
                                         std::optional<std::string_view> openConversationId);

    // The one gift of a `NewGiftsEvent` the client announces: the first; none for an empty list.
    static const fbs::inbox::Gift*
    AnnouncedGiftOf(const fbs::networking::socket::inbox::NewGiftsEvent& event);

    // The typing indicator goes to the conversation's members without the sender.
    static std::vector<std::string> TypingReceivers(std::span<const std::string> memberIds,
                                                    std::string_view localUserId);

    // Keeps the names typing in the open conversation; events of other conversations are ignored.
    static void ApplyTyping(std::set<std::string, std::less<>>& typingNames,
                            const fbs::networking::socket::inbox::TypingIndicatorEvent& event,
                            std::string_view openConversationId);

    // The page after `current` given the answer to it; none when the opened gifts are done too.
    static std::optional<GiftPage>
    NextGiftPage(const GiftPage& current, const fbs::networking::socket::inbox::GetGiftsResponse& answer);

    // A room invite: `RoomInvite` with the empty text (present: the field is required) and the room's id.
    static flatbuffers::Offset<fbs::networking::socket::inbox::SendMessageRequest>
    BuildRoomInvite(flatbuffers::FlatBufferBuilder& builder, std::string_view conversationId,
                    std::string_view roomId);

    struct ConversationUpdate
    {
        std::string ConversationId;
        std::string Name;
        bool Mute = false;
        std::vector<std::string> AddedMemberIds;
        std::vector<std::string> RemovedMemberIds;
        std::vector<std::string> PromotedAdminIds;
        std::vector<std::string> DemotedMemberIds;
    };

    // Always carries the name and the four id vectors, empty when that change is not asked for.
    static flatbuffers::Offset<fbs::networking::socket::inbox::ConversationUpdateRequest>
    BuildConversationUpdate(flatbuffers::FlatBufferBuilder& builder, const ConversationUpdate& update);

    // A crew's chat is looked up with an empty member list and the crew id; members without a crew id.
    static flatbuffers::Offset<fbs::networking::socket::inbox::FindConversationRequest>
    BuildFindConversation(flatbuffers::FlatBufferBuilder& builder, std::span<const std::string> memberIds,
                          std::optional<std::string_view> crewId);
};

} // namespace Zenvar::Protocol
